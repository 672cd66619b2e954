// sv1artgen OUTDIR FONT.ttf [NAME...]
//   Draws every image of the catalogue and writes it into OUTDIR under its
//   file name (PNG data, whatever the name's extension). NAMEs, when given,
//   must be exactly the catalogue's file names: the build lists them too.
#include "artgen.h"

#include <cstdio>

namespace {

bool writePng(const juce::Image& image, const juce::File& file) {
    juce::MemoryOutputStream png;
    if (!juce::PNGImageFormat().writeImageToStream(image, png))
        return false;
    return file.replaceWithData(png.getData(), png.getDataSize());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: sv1artgen OUTDIR FONT.ttf [NAME...]\n");
        return 2;
    }
    if (argc > 3) {
        juce::StringArray expected, drawn;
        for (int i = 3; i < argc; ++i)
            expected.add(argv[i]);
        for (const auto& art : artgen::catalogue())
            drawn.add(art.fileName);
        expected.sort(false);
        drawn.sort(false);
        if (expected != drawn) {
            std::fprintf(stderr, "sv1artgen: the build expects %s\nbut the catalogue holds %s\n",
                         expected.joinIntoString(" ").toRawUTF8(), drawn.joinIntoString(" ").toRawUTF8());
            return 2;
        }
    }
    const juce::File outDir = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    const juce::File fontFile = juce::File::getCurrentWorkingDirectory().getChildFile(argv[2]);

    juce::MemoryBlock fontData;
    artgen::ArtContext ctx;
    if (fontFile.loadFileAsData(fontData))
        ctx.font = juce::Typeface::createSystemTypefaceFor(fontData.getData(), fontData.getSize());
    if (ctx.font == nullptr) {
        std::fprintf(stderr, "sv1artgen: cannot load the font %s\n", fontFile.getFullPathName().toRawUTF8());
        return 1;
    }
    if (!outDir.createDirectory()) {
        std::fprintf(stderr, "sv1artgen: cannot create %s\n", outDir.getFullPathName().toRawUTF8());
        return 1;
    }

    for (const auto& art : artgen::catalogue()) {
        const juce::Image image = art.draw(ctx);
        if (image.getWidth() != art.size.width || image.getHeight() != art.size.height) {
            std::fprintf(stderr, "sv1artgen: %s drawn at %dx%d instead of %dx%d\n", art.fileName,
                         image.getWidth(), image.getHeight(), art.size.width, art.size.height);
            return 1;
        }
        if (!writePng(image, outDir.getChildFile(art.fileName))) {
            std::fprintf(stderr, "sv1artgen: cannot write %s\n", art.fileName);
            return 1;
        }
    }
    return 0;
}
