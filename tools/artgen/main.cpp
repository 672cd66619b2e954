// sv1artgen OUTDIR FONT.ttf [NAME...]
//   Draws every image of the catalogue and writes it into OUTDIR under its
//   file name (PNG data, whatever the name's extension). NAMEs, when given,
//   must be exactly the catalogue's file names: the build lists them too.
// sv1artgen --sheet knobs|controls|detail|logos OUT.png FONT.ttf
//   Writes one page of a contact sheet: the images as the editor shows
//   them, on both skins' backgrounds.
#include "artgen.h"
#include "sheet.h"

#include <cstdio>

namespace {

// Encodes into memory first, so the file is replaced only after encoding succeeded and a failed
// encode leaves any existing file untouched.
bool writePng(const juce::Image& image, const juce::File& file) {
    juce::MemoryOutputStream png;
    return juce::PNGImageFormat().writeImageToStream(image, png) &&
           file.replaceWithData(png.getData(), png.getDataSize());
}

// Strips, which have a positive band height, go through stripPng with that height; an empty result
// from it counts as a failure, just like a failed write.
bool writeArt(const artgen::ArtImage& art, const juce::Image& image, const juce::File& file) {
    if (art.bandHeight <= 0)
        return writePng(image, file);
    const juce::MemoryBlock png = artgen::stripPng(image, art.bandHeight);
    return !png.isEmpty() && file.replaceWithData(png.getData(), png.getSize());
}

// Relative arguments resolve against the working directory, while getChildFile keeps an absolute
// path as it is.
juce::File argFile(const char* arg) { return juce::File::getCurrentWorkingDirectory().getChildFile(arg); }

// Compares the build's list and the catalogue as sorted, case-sensitive lists, so order does not
// matter but duplicates and letter case do; on a mismatch both lists go to stderr.
bool namesMatchCatalogue(int count, char** names) {
    juce::StringArray expected, drawn;
    for (int i = 0; i < count; ++i)
        expected.add(names[i]);
    for (const auto& art : artgen::catalogue())
        drawn.add(art.fileName);
    expected.sort(false);
    drawn.sort(false);
    if (expected == drawn)
        return true;
    std::fprintf(stderr, "sv1artgen: the build expects %s\nbut the catalogue holds %s\n",
                 expected.joinIntoString(" ").toRawUTF8(), drawn.joinIntoString(" ").toRawUTF8());
    return false;
}

} // namespace

int main(int argc, char** argv) {
    // Sheet mode needs exactly five arguments: "--sheet logos OUT.png" with the font missing gives
    // argc 4, so it is not sheet mode, and because it starts with "-" the usage check rejects it.
    const bool sheet = argc == 5 && juce::String(argv[1]) == "--sheet";
    if (argc < 3 || (!sheet && juce::String(argv[1]).startsWith("-"))) {
        std::fprintf(stderr, "usage: sv1artgen OUTDIR FONT.ttf [NAME...]\n"
                             "       sv1artgen --sheet knobs|controls|detail|logos OUT.png FONT.ttf\n");
        return 2;
    }
    // The name check applies only in directory mode when names are given; exit code 2 marks a
    // wrong invocation and 1 a failure while working.
    if (!sheet && argc > 3 && !namesMatchCatalogue(argc - 3, argv + 3))
        return 2;

    // Sheet mode takes OUT.png and the font from argv[3] and argv[4], while directory mode takes
    // OUTDIR and the font from argv[1] and argv[2].
    const juce::File out = argFile(argv[sheet ? 3 : 1]);
    const juce::File fontFile = argFile(argv[sheet ? 4 : 2]);
    juce::MemoryBlock fontData;
    artgen::ArtContext ctx;
    if (fontFile.loadFileAsData(fontData))
        ctx.font = juce::Typeface::createSystemTypefaceFor(fontData.getData(), fontData.getSize());
    if (ctx.font == nullptr) {
        std::fprintf(stderr, "sv1artgen: cannot load the font %s\n", fontFile.getFullPathName().toRawUTF8());
        return 1;
    }
    // createDirectory also succeeds when the directory already exists, so a rerun into the same
    // OUTDIR works.
    if (!sheet && !out.createDirectory()) {
        std::fprintf(stderr, "sv1artgen: cannot create %s\n", out.getFullPathName().toRawUTF8());
        return 1;
    }

    std::map<juce::String, juce::Image> drawn;
    // Every entry is drawn in both modes, so the size check guards the sheet too; in directory
    // mode a failure stops the run, leaving the files written so far in place.
    for (const auto& art : artgen::catalogue()) {
        const juce::Image image = art.draw(ctx);
        if (image.getWidth() != art.size.width || image.getHeight() != art.size.height) {
            std::fprintf(stderr, "sv1artgen: %s drawn at %dx%d instead of %dx%d\n", art.fileName, image.getWidth(),
                         image.getHeight(), art.size.width, art.size.height);
            return 1;
        }
        if (sheet) {
            drawn[art.fileName] = image;
        } else if (!writeArt(art, image, out.getChildFile(art.fileName))) {
            std::fprintf(stderr, "sv1artgen: cannot write %s\n", art.fileName);
            return 1;
        }
    }
    // argv[2] picks the sheet page, and the map is keyed by file name, which is how contactSheet
    // looks its images up.
    if (sheet && !writePng(artgen::contactSheet(ctx, drawn, argv[2]), out)) {
        std::fprintf(stderr, "sv1artgen: cannot write %s\n", out.getFullPathName().toRawUTF8());
        return 1;
    }
    return 0;
}
