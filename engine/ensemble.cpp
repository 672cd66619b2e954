#include "engine/ensemble.h"

#include "synth/synthtimbre.h"
#include "synth/synthvoice.h"

namespace tul {

Ensemble::Ensemble() {
    setParamHostName("Ensemble::ParamHost");
    for (Timbre& t : timbres) {
        t.ensemble = this;
        t.masterParamHost = &master.paramHost;
    }
    master.attach(&timbres[0], &timbres[0].modMatrix);
    for (int i = 0; i < kNumVoices; ++i) {
        voices[i].index = i;
        voices[i].owner = &timbres[0];
    }
    timbres[0].performer.allocator.timbre = &timbres[0];
}

void Ensemble::bindProductVoices(SynthTimbre* productTimbre, SynthVoice* productVoices) {
    Timbre& t = timbres[0];
    t.synthTimbre = productTimbre;
    if (productTimbre)
        productTimbre->timbre = &t;
    for (int n = 0; n < kNumVoices; ++n) {
        Voice& v = voices[n];
        v.synthVoice = productVoices ? &productVoices[n] : nullptr;
        if (!v.synthVoice)
            continue;
        v.synthVoice->voice = &v;
        v.synthVoice->timbre = v.owner;
        v.synthVoice->pool.timbre = v.owner;
        v.synthVoice->pool.voiceIndex = n;
    }
}

} // namespace tul
