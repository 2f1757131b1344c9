/*
 * Checks that the XML scanner and the cipher lanes obey the same switch: when the portable path is
 * asked for both must report Scalar, and otherwise each must report the widest path that its own
 * IsSupported accepts.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

#include "crypt/MDCLanes.h"
#include "platform/Processor.h"
#include "xml/XmlScan.h"

namespace editusr {
namespace {

// Run twice by ctest: as the environment leaves it, and with EDITUSR_PORTABLE=1.
TEST(WidePaths, EveryDispatchTakesTheWidestPathUnlessThePortableOneIsAsked) {
    const char* portable = std::getenv("EDITUSR_PORTABLE");
    // Unset, empty and "0" all mean not asked; any other value, such as "1", asks for the portable
    // path.
    const bool asked = portable != nullptr && std::string_view(portable) != "" && std::string_view(portable) != "0";
    EXPECT_EQ(WidePathsAllowed(), !asked);
    if (asked) {
        EXPECT_EQ(CXmlScan::Path(), XmlScanPath::Scalar);
        EXPECT_EQ(CMDCLanes::Best(), CipherPath::Scalar);
        return;
    }
    EXPECT_EQ(CXmlScan::Path(), CXmlScan::IsSupported(XmlScanPath::Avx512) ? XmlScanPath::Avx512 : XmlScanPath::Scalar);
    // Unlike the scanner's check, this one has a middle step, Avx2.
    const CipherPath widest = CMDCLanes::IsSupported(CipherPath::Avx512) ? CipherPath::Avx512
                              : CMDCLanes::IsSupported(CipherPath::Avx2) ? CipherPath::Avx2
                                                                         : CipherPath::Scalar;
    EXPECT_EQ(CMDCLanes::Best(), widest);
}

}  // namespace
}  // namespace editusr
