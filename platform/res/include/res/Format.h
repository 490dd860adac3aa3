// The byte layout of compiled resources, shared by the resource compiler
// (which writes it) and the loaders in Resources.cpp (which read it).
//
// Every blob is little-endian and starts with a four-byte tag naming its kind
// and version. Strings are a 16-bit length followed by that many bytes, with
// no terminating zero. docs/resources.md describes each layout in full.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace pm::res::format {

inline constexpr char kDialogTag[4] = {'D', 'L', 'G', '1'};
inline constexpr char kMenuTag[4] = {'M', 'N', 'U', '1'};
inline constexpr char kAccelTag[4] = {'A', 'C', 'C', '1'};
inline constexpr char kHelpTableTag[4] = {'H', 'L', 'T', '1'};
inline constexpr char kHelpSubtableTag[4] = {'H', 'L', 'S', '1'};

// Nesting limits: deeper trees are refused, so a damaged blob cannot drive
// the loaders into unbounded recursion.
inline constexpr int kMaxDialogDepth = 4;
inline constexpr int kMaxMenuDepth = 8;

// Appends little-endian values to a byte vector.
class Writer {
public:
    explicit Writer(std::vector<uint8_t>* out) : out_(out) {}
    void Tag(const char (&tag)[4]) { Bytes(tag, 4); }
    void U8(uint8_t v) { out_->push_back(v); }
    void U16(uint16_t v) {
        U8(uint8_t(v));
        U8(uint8_t(v >> 8));
    }
    void U32(uint32_t v) {
        U16(uint16_t(v));
        U16(uint16_t(v >> 16));
    }
    void Bytes(const void* p, size_t n) {
        // Byte by byte: GCC 12 misjudges a range insert into an empty
        // vector of bytes as an overflow.
        auto* b = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < n; ++i) out_->push_back(b[i]);
    }
    // Strings longer than 65,535 bytes are the writer's error to prevent.
    void Str(std::string_view s) {
        U16(uint16_t(s.size()));
        Bytes(s.data(), s.size());
    }
    size_t Size() const { return out_->size(); }

private:
    std::vector<uint8_t>* out_;
};

// Reads little-endian values from a byte range. Every read checks the length
// first; after the first failure the reader stays failed and returns zeros.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
    bool Ok() const { return ok_; }
    bool AtEnd() const { return ok_ && p_ == end_; }
    size_t Left() const { return ok_ ? size_t(end_ - p_) : 0; }
    bool Tag(const char (&tag)[4]) {
        if (!Need(4) || std::memcmp(p_, tag, 4) != 0) return Fail();
        p_ += 4;
        return true;
    }
    uint8_t U8() {
        if (!Need(1)) return 0;
        return *p_++;
    }
    uint16_t U16() {
        if (!Need(2)) return 0;
        uint16_t v = uint16_t(p_[0] | (p_[1] << 8));
        p_ += 2;
        return v;
    }
    uint32_t U32() {
        uint32_t lo = U16();
        uint32_t hi = U16();
        return lo | (hi << 16);
    }
    std::string Str() {
        size_t n = U16();
        if (!Need(n)) return {};
        std::string s(reinterpret_cast<const char*>(p_), n);
        p_ += n;
        return s;
    }
    std::vector<uint8_t> Bytes(size_t n) {
        if (!Need(n)) return {};
        std::vector<uint8_t> v(p_, p_ + n);
        p_ += n;
        return v;
    }
    bool Fail() {
        ok_ = false;
        return false;
    }

private:
    bool Need(size_t n) {
        if (!ok_ || size_t(end_ - p_) < n) {
            ok_ = false;
            return false;
        }
        return true;
    }
    const uint8_t* p_;
    const uint8_t* end_;
    bool ok_ = true;
};

}  // namespace pm::res::format
