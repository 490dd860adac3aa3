// The sample pictures' files as the build drew them: defined in a source the
// build makes (tools/drawsamples writes it from SampleDrawing.cpp).
#pragma once

#include <cstddef>

namespace pm::wp {

extern const unsigned char kSamplePod[];
extern const size_t kSamplePodSize;
extern const unsigned char kSampleDusk[];
extern const size_t kSampleDuskSize;
extern const unsigned char kSampleStripes[];
extern const size_t kSampleStripesSize;
extern const unsigned char kSampleRipples[];
extern const size_t kSampleRipplesSize;

}  // namespace pm::wp
