/*
 * Chooses once, during static initialisation, between the plain scans and the wide ones, and holds
 * the plain versions. The inline entry points of the class read s_path on each call, so a SetPath
 * takes effect from the next scan on. Off x86-64 the wide names forward to the plain scans, so the
 * entry points link there too.
 */
#include "xml/XmlScan.h"

#include "platform/Processor.h"
#include "platform/Text.h"

namespace editusr {

namespace {

// Zero-initialised to Scalar before this runs, so a parse during static initialisation is still right.
XmlScanPath Widest() {
#if defined(__x86_64__)
    // Needed before __builtin_cpu_supports when that is asked during static initialisation, where
    // the processor data may not be filled in yet.
    __builtin_cpu_init();
#endif
    return WidePathsAllowed() && CXmlScan::IsSupported(XmlScanPath::Avx512) ? XmlScanPath::Avx512
                                                                           : XmlScanPath::Scalar;
}

}  // namespace

XmlScanPath CXmlScan::s_path = Widest();

bool CXmlScan::IsSupported(XmlScanPath path) {
#if defined(__x86_64__)
    if (path == XmlScanPath::Avx512) return __builtin_cpu_supports("avx512bw");
#endif
    return path == XmlScanPath::Scalar;
}

bool CXmlScan::SetPath(XmlScanPath path) {
    if (!IsSupported(path)) return false;
    s_path = path;
    return true;
}

uint32_t CXmlScan::FindTagEndScalar(const char16_t* t, uint32_t i, uint32_t) {
    for (;;) {
        char16_t c = t[i];
        // Most characters of a start tag are letters, above every character that matters here.
        while (c > u'>' || (c != u'>' && c != u'"' && c != u'\'' && c != 0)) c = t[++i];
        if (c == u'>' || c == 0) return i;
        // Skips to the same quote: in <a b="x>y"> the '>' after x is passed over and the last one
        // ends the tag.
        ++i;
        while (t[i] != c && t[i] != 0) ++i;
        if (t[i] == 0) return i;
        ++i;
    }
}

uint32_t CXmlScan::FindMarkupScalar(const char16_t* t, uint32_t i, uint32_t) {
    while (t[i] != u'<' && t[i] != 0) ++i;
    return i;
}

uint32_t CXmlScan::FindUnitScalar(const char16_t* t, uint32_t i, uint32_t end, char16_t c) {
    return static_cast<uint32_t>(editusr::FindUnit(t, i, end, c));
}

#if !defined(__x86_64__)
uint32_t CXmlScan::FindTagEndAvx512(const char16_t* t, uint32_t i, uint32_t end) {
    return FindTagEndScalar(t, i, end);
}
uint32_t CXmlScan::FindMarkupAvx512(const char16_t* t, uint32_t i, uint32_t end) {
    return FindMarkupScalar(t, i, end);
}
uint32_t CXmlScan::FindUnitAvx512(const char16_t* t, uint32_t i, uint32_t end, char16_t c) {
    return FindUnitScalar(t, i, end, c);
}
#endif

}  // namespace editusr
