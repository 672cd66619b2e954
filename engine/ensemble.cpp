#include "engine/ensemble.h"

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
}

} // namespace tul
