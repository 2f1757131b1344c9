// The main of the GUI tests: GoogleTest with one QApplication for all tests (QT_QPA_PLATFORM=offscreen
// comes from the test's environment). Listing the tests needs no display, so it runs without one.

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
