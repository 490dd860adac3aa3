// The sample pictures a first start puts in \OS2\BITMAP\: the files the
// build drew (SampleDrawing.cpp, through tools/drawsamples), kept as data.
#include "Samples.h"
#include "dos/SystemNames.h"

#include "SampleFiles.h"

namespace pm::wp {

namespace {

// The first is named by the build.
const SamplePicture kSamples[] = {
    {dos::FirstSampleName(), 8, {kSamplePod, kSamplePodSize}, DrawPod},
    {"DUSK.BMP", 8, {kSampleDusk, kSampleDuskSize}, DrawDusk},
    {"STRIPES.BMP", 4, {kSampleStripes, kSampleStripesSize}, DrawStripes},
    {"RIPPLES.BMP", 4, {kSampleRipples, kSampleRipplesSize}, DrawRipples},
};

}  // namespace

std::span<const SamplePicture> SamplePictures() { return kSamples; }

}  // namespace pm::wp
