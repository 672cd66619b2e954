// The abstract filter interface shared by the voice filter and the output
// anti-alias filter.
#pragma once

namespace dsp {

template <typename T>
class ParamFilter {
public:
    virtual ~ParamFilter() = default;
    virtual void init() = 0;
    virtual void setType(int type) = 0;
    virtual void setMidiPitchAndNormReso(T pitch, T reso) = 0;
    virtual void calc16(T* in, T* out) = 0;
    virtual void setMidiPitchAndNormResoStereo(T, T, T, T) {}
    virtual void calc16Stereo(T*, T*) {}
    virtual void getLogResponseCurve(T* out, int n, T f0, T f1) = 0;
};

} // namespace dsp
