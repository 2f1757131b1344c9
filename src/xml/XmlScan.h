#pragma once
// The scans of the engine that read long runs of text: the end of a start tag, the next markup, the
// zero unit that ends a text, the quotes and references of a start tag.
// Each comes plain and, where the processor has AVX-512BW, with wide compares over 64 units a step;
// both give the same offsets on any text.

#include <cstdint>

namespace editusr {

enum class XmlScanPath { Scalar, Avx512 };

class CXmlScan {
public:
    static bool IsSupported(XmlScanPath path);
    // The path the scans take: the widest this processor runs (the plain one under EDITUSR_PORTABLE,
    // see platform/Processor.h), unless SetPath chose another.
    static XmlScanPath Path() { return s_path; }
    // For tests and benchmarks: false, and no change, when the processor lacks the instructions.
    static bool SetPath(XmlScanPath path);

    // Offset of the '>' that ends a tag, searched from i: the first one outside quoted values (a
    // value runs from a '"' or '\'' to the next of the same). A zero unit ends the search where it
    // stands, inside a value too. t[end] is a zero unit; the scan reads nothing after it.
    static uint32_t FindTagEnd(const char16_t* t, uint32_t i, uint32_t end) {
        return s_path == XmlScanPath::Avx512 ? FindTagEndAvx512(t, i, end) : FindTagEndScalar(t, i, end);
    }
    // Offset of the next '<' or zero unit from i. t[end] is a zero unit.
    static uint32_t FindMarkup(const char16_t* t, uint32_t i, uint32_t end) {
        return s_path == XmlScanPath::Avx512 ? FindMarkupAvx512(t, i, end) : FindMarkupScalar(t, i, end);
    }

    // Offset of the first unit c in t[i, end), or end. For long runs: a short one is quicker with
    // the four-units-a-step FindUnit of the text helpers, inlined.
    static uint32_t FindUnit(const char16_t* t, uint32_t i, uint32_t end, char16_t c) {
        return s_path == XmlScanPath::Avx512 ? FindUnitAvx512(t, i, end, c) : FindUnitScalar(t, i, end, c);
    }

    static uint32_t FindTagEndScalar(const char16_t* t, uint32_t i, uint32_t end);
    static uint32_t FindMarkupScalar(const char16_t* t, uint32_t i, uint32_t end);
    static uint32_t FindTagEndAvx512(const char16_t* t, uint32_t i, uint32_t end);
    static uint32_t FindMarkupAvx512(const char16_t* t, uint32_t i, uint32_t end);
    static uint32_t FindUnitScalar(const char16_t* t, uint32_t i, uint32_t end, char16_t c);
    static uint32_t FindUnitAvx512(const char16_t* t, uint32_t i, uint32_t end, char16_t c);

private:
    static XmlScanPath s_path;
};

}  // namespace editusr
