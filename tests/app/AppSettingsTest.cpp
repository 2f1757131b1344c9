/*
 * Pins down how CAppSettings takes values from its surroundings: the decimal separator from the
 * installed CSystem, the screen class from two size fields, and the program's folder from a path.
 * The separator test installs a local fake system before ReadRegionalSettings asks for the locale,
 * then uninstalls it.
 */
#include <gtest/gtest.h>

#include "app/AppSettings.h"
#include "platform/System.h"

namespace editusr {
namespace {

class FakeLocale : public CSystem {
public:
    FakeLocale(std::u16string user, std::u16string own) : m_user(std::move(user)), m_own(std::move(own)) {}
    std::u16string GetLocaleDecimal(bool noUserOverride) const override { return noUserOverride ? m_own : m_user; }

private:
    std::u16string m_user, m_own;
};

TEST(AppSettings, DecimalSeparatorFallsBackToTheLocaleThenToPoint) {
    struct Case {
        std::u16string user, own;
        char16_t expected;
    };
    // The user's value comes first, then the locale's own, then a point. Of a longer text the
    // first character counts: u"٫x" gives u'٫'.
    const Case cases[] = {{u",", u".", u','}, {u"", u";", u';'}, {u"", u"", u'.'}, {u"٫x", u"", u'٫'}};
    for (const Case& c : cases) {
        FakeLocale locale(c.user, c.own);
        CSystem::Install(&locale);
        CAppSettings settings;
        settings.ReadRegionalSettings();
        EXPECT_EQ(settings.m_decimalSeparator, c.expected);
    }
    // The fakes died with their loop passes, so no pointer to one may stay installed for later
    // tests.
    CSystem::Install(nullptr);
}

TEST(AppSettings, ScreenClass) {
    struct Case {
        int width, height;
        ScreenClass expected;
    };
    // In these rows Small needs both a width below 500 and a height below 300: 499x299 is Small,
    // while 500x240 and 400x300 each miss one bound.
    const Case cases[] = {{400, 240, ScreenClass::Small},  {499, 299, ScreenClass::Small},
                          {500, 240, ScreenClass::Normal}, {400, 300, ScreenClass::Normal},
                          {640, 240, ScreenClass::Normal}, {480, 640, ScreenClass::Normal}};
    for (const Case& c : cases) {
        CAppSettings settings;
        settings.m_screenWidth = c.width;
        settings.m_screenHeight = c.height;
        EXPECT_EQ(settings.GetScreenClass(), c.expected) << c.width << "x" << c.height;
    }
}

TEST(AppSettings, ModuleDirectoryEndsWithTheSeparator) {
    EXPECT_EQ(ModuleDirectoryOf(u"\\Windows\\EditUsr.exe"), u"\\Windows\\");
    EXPECT_EQ(ModuleDirectoryOf(u"/opt/editusr/bin/editusr"), u"/opt/editusr/bin/");
    EXPECT_EQ(ModuleDirectoryOf(u"/home/me/.local/bin/editusr"), u"/home/me/.local/bin/");
    EXPECT_EQ(ModuleDirectoryOf(u"editusr"), u"");
    std::u16string real = GetModuleDirectory();
    ASSERT_FALSE(real.empty());
    EXPECT_EQ(real.front(), u'/');
    EXPECT_EQ(real.back(), u'/');
}

}  // namespace
}  // namespace editusr
