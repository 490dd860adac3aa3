#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dos/Processors.h"
#include "gpi/Bitmap.h"

namespace pm::gpi {
namespace {

struct Tap {
    int first = 0;
    std::vector<float> weights;
};

// Weights of a triangle filter as wide as one source pel, or as one
// destination pel when shrinking, so that every source pel counts.
std::vector<Tap> Taps(int srcStart, int srcLen, int dstLen) {
    std::vector<Tap> taps(static_cast<size_t>(dstLen));
    const double scale = double(srcLen) / dstLen;
    const double radius = std::max(1.0, scale);
    for (int i = 0; i < dstLen; ++i) {
        double centre = (i + 0.5) * scale - 0.5;
        int lo = std::max(0, int(std::floor(centre - radius)) + 1);
        int hi = std::min(srcLen - 1, int(std::ceil(centre + radius)) - 1);
        if (hi < lo) lo = hi = std::clamp(int(std::lround(centre)), 0, srcLen - 1);
        Tap& t = taps[size_t(i)];
        t.first = srcStart + lo;
        double sum = 0;
        for (int j = lo; j <= hi; ++j) {
            double w = std::max(0.0, 1.0 - std::abs(j - centre) / radius);
            t.weights.push_back(float(w));
            sum += w;
        }
        if (sum <= 0) {
            t.weights.assign(t.weights.size(), 0.0f);
            t.weights[0] = 1.0f;
            sum = 1;
        }
        for (float& w : t.weights) w = float(w / sum);
    }
    return taps;
}

}  // namespace

// Runs fn over bands [y0, y1) covering rows 0..cRows-1, spread over a few
// threads when the work is large (a whole desktop picture); each row is in
// one band only.
template <typename Fn>
void ForBands(int cRows, size_t cWork, const Fn& fn) {
    const unsigned cHardware = dos::UsableProcessors();
    const int cThreads = cWork < (1u << 20) ? 1 : int(std::min(8u, cHardware));
    if (cThreads <= 1 || cRows < 2 * cThreads) {
        fn(0, cRows);
        return;
    }
    std::vector<std::thread> threads;
    const int cPer = (cRows + cThreads - 1) / cThreads;
    for (int t = 1; t < cThreads; ++t)
        threads.emplace_back([&, t] { fn(std::min(cRows, t * cPer), std::min(cRows, (t + 1) * cPer)); });
    fn(0, std::min(cRows, cPer));
    for (std::thread& th : threads) th.join();
}

template <typename Fn>
void ForRows(int cRows, size_t cWork, const Fn& fn) {
    ForBands(cRows, cWork, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) fn(y);
    });
}

// The rounded 2 x 2 mean of four opaque pels, two channels at a time: red
// and blue, then alpha and green, each in a 16-bit lane of its own, where a
// sum of four and its rounding cannot overflow.
inline Pixel OpaqueMean(Pixel p0, Pixel p1, Pixel p2, Pixel p3) {
    constexpr uint32_t kLanes = 0x00FF00FF;
    const uint32_t rb = (p0 & kLanes) + (p1 & kLanes) + (p2 & kLanes) + (p3 & kLanes) + 0x00020002;
    const uint32_t ag =
        ((p0 >> 8) & kLanes) + ((p1 >> 8) & kLanes) + ((p2 >> 8) & kLanes) + ((p3 >> 8) & kLanes) + 0x00020002;
    return 0xFF000000u | ((rb >> 2) & kLanes) | (((ag >> 2) & kLanes) << 8);
}

bool Opaque(const Pixel* row, int n) {
    Pixel all = 0xFFFFFFFFu;
    for (int x = 0; x < n; ++x) all &= row[x];
    return all >> 24 == 0xFF;
}

// One row of 2 x 2 means (premultiplied by alpha) of two rows, w pels out.
void HalveRow(const Pixel* r0, const Pixel* r1, Pixel* o, int w) {
    for (int x = 0; x < w; ++x) {
        if ((r0[2 * x] & r0[2 * x + 1] & r1[2 * x] & r1[2 * x + 1]) >> 24 == 0xFF) {
            // Four opaque pels: the weighted means below reduce to the plain
            // rounded means, (255 s + 510) / 1020 being (s + 2) / 4.
            o[x] = OpaqueMean(r0[2 * x], r0[2 * x + 1], r1[2 * x], r1[2 * x + 1]);
            continue;
        }
        const Pixel q[4] = {r0[2 * x], r0[2 * x + 1], r1[2 * x], r1[2 * x + 1]};
        uint32_t a = 0, r = 0, g = 0, b = 0;
        for (Pixel p : q) {
            const uint32_t pa = (p >> 24) & 0xFF;
            a += pa;
            r += pa * ((p >> 16) & 0xFF);
            g += pa * ((p >> 8) & 0xFF);
            b += pa * (p & 0xFF);
        }
        o[x] = a == 0 ? 0 : ((a + 2) / 4) << 24 | ((r + a / 2) / a) << 16 | ((g + a / 2) / a) << 8 | ((b + a / 2) / a);
    }
}

// The 2 x 2 means of a region (premultiplied by alpha), half its size
// rounded down: a cheap first step of a large reduction.
Surface Halve(const Surface& from, const RECTL& s) {
    const int w = (s.xRight - s.xLeft) / 2, h = (s.yTop - s.yBottom) / 2;
    Surface out(w, h, 0);
    ForRows(h, size_t(w) * size_t(h), [&](int y) {
        HalveRow(from.Row(s.yBottom + 2 * y) + s.xLeft, from.Row(s.yBottom + 2 * y + 1) + s.xLeft, out.Row(y), w);
    });
    return out;
}

// Rows of a filter's source, sw pels each, from any thread: a pointer to
// row y, either into storage the caller holds or into scratch (sw pels),
// which it then fills.
using SourceRows = std::function<const Pixel*(int y, Pixel* scratch)>;
using RowFn = std::function<void(int y, Pixel* dst)>;

void FilterPart(int sw, int sh, const SourceRows& row, int cx, int cy, const RECTL& part, const RowSink& sink);

// src clamped to the surface.
RECTL Within(const Surface& from, const RECTL& src) {
    RECTL s = src;
    s.xLeft = std::clamp<LONG>(s.xLeft, 0, from.width);
    s.xRight = std::clamp<LONG>(s.xRight, s.xLeft, from.width);
    s.yBottom = std::clamp<LONG>(s.yBottom, 0, from.height);
    s.yTop = std::clamp<LONG>(s.yTop, s.yBottom, from.height);
    return s;
}

// part clamped to a result of cx x cy.
RECTL WithinSize(int cx, int cy, const RECTL& part) {
    RECTL p = part;
    p.xLeft = std::clamp<LONG>(p.xLeft, 0, std::max(cx, 0));
    p.xRight = std::clamp<LONG>(p.xRight, p.xLeft, std::max(cx, 0));
    p.yBottom = std::clamp<LONG>(p.yBottom, 0, std::max(cy, 0));
    p.yTop = std::clamp<LONG>(p.yTop, p.yBottom, std::max(cy, 0));
    return p;
}

// Each row written straight into the surface.
RowSink IntoSurface(Surface& out) {
    return {[&out](int y, Pixel*) { return out.Row(y); }, nullptr};
}

Surface FilterRows(int sw, int sh, const SourceRows& row, int cx, int cy) {
    if (cx <= 0 || cy <= 0 || sw <= 0 || sh <= 0) return Surface();
    Surface out(cx, cy, 0);
    FilterPart(sw, sh, row, cx, cy, RECTL{0, 0, cx, cy}, IntoSurface(out));
    return out;
}

SourceRows RowsOf(const Surface& from, const RECTL& s) {
    return [&from, s](int y, Pixel*) -> const Pixel* { return from.Row(s.yBottom + y) + s.xLeft; };
}

// Reductions by two or more halve first, as often as they can: the filter
// (filter(surface, region)) then works on far fewer pels for the same
// result.
template <typename FilterFn>
auto Halving(const Surface& from, const RECTL& s, int cx, int cy, const FilterFn& filter) {
    if (cx <= 0 || cy <= 0 || s.xRight - s.xLeft < 2 * cx || s.yTop - s.yBottom < 2 * cy) return filter(from, s);
    Surface half = Halve(from, s);
    while (half.width >= 2 * cx && half.height >= 2 * cy) half = Halve(half, RECTL{0, 0, half.width, half.height});
    return filter(half, RECTL{0, 0, half.width, half.height});
}

// The same for a picture given by rows: filter(sw, sh, rows) reads the rows
// (or their 2 x 2 means) as they come; whole(half) takes the half-size
// picture when it must be halved again.
template <typename FilterFn, typename WholeFn>
auto HalvingRows(int width, int height, const RowFn& row, int cx, int cy, const FilterFn& filter,
                 const WholeFn& whole) {
    if (cx <= 0 || cy <= 0 || width < 2 * cx || height < 2 * cy) {
        // No halving: the filter takes the rows as they are decoded.
        return filter(width, height, [&](int y, Pixel* scratch) -> const Pixel* {
            row(y, scratch);
            return scratch;
        });
    }
    // The first halving takes the rows as they are decoded, two at a time:
    // the same means as Halve of the whole picture, which is never held.
    const int w = width / 2, h = height / 2;
    auto halved = [&](int y, Pixel* dst) {
        thread_local std::vector<Pixel> r0, r1;
        r0.resize(size_t(width));
        r1.resize(size_t(width));
        row(2 * y, r0.data());
        row(2 * y + 1, r1.data());
        HalveRow(r0.data(), r1.data(), dst, w);
    };
    if (w < 2 * cx || h < 2 * cy) {
        // The usual desktop case: the filter takes the halved rows as they
        // come, so neither the halved picture nor the filter's
        // intermediate rows are held whole.
        return filter(w, h, [&](int y, Pixel* scratch) -> const Pixel* {
            halved(y, scratch);
            return scratch;
        });
    }
    Surface half(w, h, 0);
    ForRows(h, size_t(w) * size_t(h), [&](int y) { halved(y, half.Row(y)); });
    return whole(half);
}

Surface Resample(const Surface& from, const RECTL& src, int cx, int cy) {
    return Halving(from, Within(from, src), cx, cy, [&](const Surface& f, const RECTL& s) {
        return FilterRows(s.xRight - s.xLeft, s.yTop - s.yBottom, RowsOf(f, s), cx, cy);
    });
}

void ResamplePart(const Surface& from, int cx, int cy, const RECTL& part, const RowSink& sink) {
    const RECTL p = WithinSize(cx, cy, part);
    Halving(from, RECTL{0, 0, from.width, from.height}, cx, cy, [&](const Surface& f, const RECTL& s) {
        FilterPart(s.xRight - s.xLeft, s.yTop - s.yBottom, RowsOf(f, s), cx, cy, p, sink);
    });
}

Surface ResampleRows(int width, int height, const RowFn& row, int cx, int cy) {
    return HalvingRows(
        width, height, row, cx, cy,
        [&](int sw, int sh, const SourceRows& rows) { return FilterRows(sw, sh, rows, cx, cy); },
        [&](const Surface& half) {
            return Resample(half, RECTL{0, 0, half.width, half.height}, cx, cy);
        });
}

void ResampleRowsPart(int width, int height, const RowFn& row, int cx, int cy, const RECTL& part, const RowSink& sink) {
    const RECTL p = WithinSize(cx, cy, part);
    HalvingRows(
        width, height, row, cx, cy,
        [&](int sw, int sh, const SourceRows& rows) { FilterPart(sw, sh, rows, cx, cy, p, sink); },
        [&](const Surface& half) { ResamplePart(half, cx, cy, p, sink); });
}

// Alpha as a fraction of opaque, a division worked out once for each value.
const std::array<float, 256>& AlphaFractions() {
    static const std::array<float, 256> fractions = [] {
        std::array<float, 256> f{};
        for (int a = 0; a < 256; ++a) f[size_t(a)] = float(a) / 255.0f;
        return f;
    }();
    return fractions;
}

#if defined(__SSE2__)
// An opaque pel's red, green and blue as floats, and 1 in the fourth lane:
// what a tap of an opaque row adds, times its weight, to red, green, blue
// and the sum of the weights.
inline __m128 OpaqueLanes(Pixel p) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i bgra = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(p)), zero), zero);
    const __m128 v = _mm_cvtepi32_ps(_mm_shuffle_epi32(bgra, _MM_SHUFFLE(3, 0, 1, 2)));
    const __m128 low3 = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    return _mm_or_ps(_mm_and_ps(v, low3), _mm_set_ps(1.0f, 0.0f, 0.0f, 0.0f));
}
#endif

// The taps across in one block, every output pel given as many as the
// widest has: the extra weights are zero, and adding zero times a finite
// lane leaves each sum as it was, so fixed loops give the same floats.
struct PaddedTaps {
    size_t count = 0;
    std::vector<int> first;
    std::vector<float> weights;  // count a pel
    explicit PaddedTaps(const std::vector<Tap>& taps) {
        for (const Tap& t : taps) count = std::max(count, t.weights.size());
        first.reserve(taps.size());
        weights.assign(taps.size() * count, 0.0f);
        for (size_t x = 0; x < taps.size(); ++x) {
            first.push_back(taps[x].first);
            std::copy(taps[x].weights.begin(), taps[x].weights.end(), weights.begin() + long(x * count));
        }
    }
};

#if defined(__SSE2__)
struct Lanes {
    __m128 v;
};

template <size_t N>
void AcrossOpaque(const Lanes* lanes, const PaddedTaps& across, float* mid) {
    const float* w = across.weights.data();
    for (size_t x = 0; x < across.first.size(); ++x, w += N) {
        const Lanes* from = lanes + across.first[x];
        __m128 acc = _mm_setzero_ps();
        for (size_t k = 0; k < N; ++k) acc = _mm_add_ps(acc, _mm_mul_ps(_mm_set1_ps(w[k]), from[k].v));
        _mm_storeu_ps(mid + x * 4, acc);
    }
}
#endif

// Premultiplied channels of one row filtered across: cx pels of four floats,
// each tap adding its weight times its alpha fraction times each channel.
// Each lane adds its products in the same order whether the four are worked
// together or one by one, so both ways give the same floats.
void FilterAcross(const Pixel* row, int width, const std::vector<Tap>& tx, [[maybe_unused]] const PaddedTaps& across,
                  float* mid) {
    if (Opaque(row, width)) {
        // Every fraction is 1: the weights stand as they are.
#if defined(__SSE2__)
        // Each pel's lanes are made once, though up to three taps read it;
        // the lanes past the row are zero, for the padded taps.
        thread_local std::vector<Lanes> lanes;
        lanes.assign(size_t(width) + size_t(across.count), Lanes{_mm_setzero_ps()});
        for (int x = 0; x < width; ++x) lanes[size_t(x)].v = OpaqueLanes(row[x]);
        switch (across.count) {
        case 2: AcrossOpaque<2>(lanes.data(), across, mid); break;
        case 3: AcrossOpaque<3>(lanes.data(), across, mid); break;
        case 4: AcrossOpaque<4>(lanes.data(), across, mid); break;
        case 5: AcrossOpaque<5>(lanes.data(), across, mid); break;
        case 6: AcrossOpaque<6>(lanes.data(), across, mid); break;
        default:
            for (size_t x = 0; x < tx.size(); ++x) {
                const Tap& t = tx[x];
                const Lanes* from = lanes.data() + t.first;
                __m128 acc = _mm_setzero_ps();
                for (size_t k = 0; k < t.weights.size(); ++k)
                    acc = _mm_add_ps(acc, _mm_mul_ps(_mm_set1_ps(t.weights[k]), from[k].v));
                _mm_storeu_ps(mid + x * 4, acc);
            }
        }
#else
        for (size_t x = 0; x < tx.size(); ++x) {
            float acc[4] = {0, 0, 0, 0};
            const Tap& t = tx[x];
            for (size_t k = 0; k < t.weights.size(); ++k) {
                const Pixel p = row[size_t(t.first) + k];
                const float wa = t.weights[k];
                acc[0] += wa * float((p >> 16) & 0xFF);
                acc[1] += wa * float((p >> 8) & 0xFF);
                acc[2] += wa * float(p & 0xFF);
                acc[3] += wa;
            }
            std::copy_n(acc, 4, mid + x * 4);
        }
#endif
        return;
    }
    const std::array<float, 256>& fraction = AlphaFractions();
    for (size_t x = 0; x < tx.size(); ++x) {
        float acc[4] = {0, 0, 0, 0};
        const Tap& t = tx[x];
        for (size_t k = 0; k < t.weights.size(); ++k) {
            const Pixel p = row[size_t(t.first) + k];
            const float wa = t.weights[k] * fraction[(p >> 24) & 0xFF];
            acc[0] += wa * float((p >> 16) & 0xFF);
            acc[1] += wa * float((p >> 8) & 0xFF);
            acc[2] += wa * float(p & 0xFF);
            acc[3] += wa;
        }
        std::copy_n(acc, 4, mid + x * 4);
    }
}

// Rounded to nearest by truncating the clamped value plus a half: the
// channels are never negative.
inline uint32_t Channel(float v) { return uint32_t(std::clamp(v, 0.0f, 255.0f) + 0.5f); }

// One output pel from its column of filtered rows: red, green and blue
// premultiplied, and the weight's sum, in four floats.
Pixel FromPremultiplied(const float acc[4]) {
    if (!(acc[3] > 0)) return 0;
    const uint32_t a = Channel(acc[3] * 255.0f);
    return (a << 24) | (Channel(acc[0] / acc[3]) << 16) | (Channel(acc[1] / acc[3]) << 8) | Channel(acc[2] / acc[3]);
}

#if defined(__SSE2__)
// FromPremultiplied of four lanes at once: the same divisions, clamps and
// roundings, lane by lane.
inline Pixel FromPremultiplied(__m128 acc) {
    const __m128 sum = _mm_shuffle_ps(acc, acc, _MM_SHUFFLE(3, 3, 3, 3));
    if (!(_mm_cvtss_f32(sum) > 0)) return 0;
    const __m128 low3 = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    const __m128 v =
        _mm_or_ps(_mm_and_ps(low3, _mm_div_ps(acc, sum)), _mm_andnot_ps(low3, _mm_mul_ps(acc, _mm_set1_ps(255.0f))));
    const __m128 clamped = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(255.0f));
    const __m128i rgba = _mm_cvttps_epi32(_mm_add_ps(clamped, _mm_set1_ps(0.5f)));
    const __m128i bgra = _mm_shuffle_epi32(rgba, _MM_SHUFFLE(3, 0, 1, 2));
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(bgra, bgra), _mm_setzero_si128());
    return Pixel(_mm_cvtsi128_si32(bytes));
}
#endif

// A row of output pels: each the taps' weights times the filtered rows.
void FilterDown(const Tap& t, const float* const* rows, int cx, Pixel* out) {
#if defined(__SSE2__)
    // Tap by tap across the whole row, so that each pass is a plain stream;
    // every pel still adds its taps in their order.
    struct Sums {
        __m128 v;
    };
    thread_local std::vector<Sums> sums;
    sums.assign(size_t(cx), Sums{_mm_setzero_ps()});
    for (size_t k = 0; k < t.weights.size(); ++k) {
        const __m128 w = _mm_set1_ps(t.weights[k]);
        const float* from = rows[k];
        for (int x = 0; x < cx; ++x)
            sums[size_t(x)].v = _mm_add_ps(sums[size_t(x)].v, _mm_mul_ps(w, _mm_loadu_ps(from + size_t(x) * 4)));
    }
    for (int x = 0; x < cx; ++x) out[x] = FromPremultiplied(sums[size_t(x)].v);
#else
    for (int x = 0; x < cx; ++x) {
        float acc[4] = {0, 0, 0, 0};
        for (size_t k = 0; k < t.weights.size(); ++k) {
            const float* m = rows[k] + size_t(x) * 4;
            for (int c = 0; c < 4; ++c) acc[c] += t.weights[k] * m[c];
        }
        out[x] = FromPremultiplied(acc);
    }
#endif
}

// Horizontal pass then vertical, band by band: each band keeps only the
// few filtered rows its next output row reads, in a ring, and takes its
// source rows when it first needs them. A source row next to a band's edge
// is taken by both bands; the result is the same as one pass over all.
// Only the part's taps are used, so its pels are those of the whole.
void FilterPart(int sw, int sh, const SourceRows& row, int cx, int cy, const RECTL& part, const RowSink& sink) {
    const int x0 = part.xLeft, y0 = part.yBottom;
    const int pw = part.xRight - x0, ph = part.yTop - y0;
    if (cx <= 0 || cy <= 0 || sw <= 0 || sh <= 0 || pw <= 0 || ph <= 0) return;
    auto put = [&](int y, Pixel* out, const auto& write) {
        Pixel* dst = sink.into(y, out);
        write(dst);
        if (sink.done) sink.done(y, dst);
    };
    if (sw == cx && sh == cy) {
        ForBands(ph, size_t(pw) * size_t(ph), [&](int b0, int b1) {
            std::vector<Pixel> scratch(static_cast<size_t>(sw)), out(static_cast<size_t>(pw));
            for (int y = b0; y < b1; ++y)
                put(y, out.data(), [&](Pixel* dst) { std::copy_n(row(y0 + y, scratch.data()) + x0, pw, dst); });
        });
        return;
    }
    const std::vector<Tap> allX = Taps(0, sw, cx), allY = Taps(0, sh, cy);
    const std::vector<Tap> tx(allX.begin() + x0, allX.begin() + x0 + pw), ty(allY.begin() + y0, allY.begin() + y0 + ph);
    const PaddedTaps across(tx);
    size_t cRing = 1;
    for (const Tap& t : ty) cRing = std::max(cRing, t.weights.size());
    ForBands(ph, size_t(pw) * size_t(sh) / size_t(cy) * size_t(ph), [&](int b0, int b1) {
        std::vector<float> ring(cRing * size_t(pw) * 4);
        std::vector<int> held(cRing, -1);
        std::vector<Pixel> scratch(static_cast<size_t>(sw)), out(static_cast<size_t>(pw));
        std::vector<const float*> rows(cRing);
        for (int y = b0; y < b1; ++y) {
            const Tap& t = ty[size_t(y)];
            for (size_t k = 0; k < t.weights.size(); ++k) {
                const int r = t.first + int(k);
                const size_t slot = size_t(r) % cRing;
                float* m = &ring[slot * size_t(pw) * 4];
                if (held[slot] != r) {
                    FilterAcross(row(r, scratch.data()), sw, tx, across, m);
                    held[slot] = r;
                }
                rows[k] = m;
            }
            put(y, out.data(), [&](Pixel* dst) { FilterDown(t, rows.data(), pw, dst); });
        }
    });
}

}  // namespace pm::gpi
