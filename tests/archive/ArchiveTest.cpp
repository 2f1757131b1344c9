/*
 * Exercises CXmlArchive against real files in the fixture's folder: which bytes it writes, which
 * it accepts, and what is left on disk when a save fails or dies. Data goes from Store through
 * OpenArchive, AddElement and CloseArchive to a file, and LoadItems brings it back with
 * FindElement and GetAttribute. Messages land in m_messages, so tests can tell reported failures
 * from silent ones. Scenarios that kill the process or limit its file size run in a forked child.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

#include "crypt/FileKey.h"
#include "platform/MessageService.h"
#include "platform/Text.h"
#include "support/FileFixture.h"
#include "xml/XmlArchive.h"

namespace editusr {
namespace {

namespace fs = std::filesystem;

// Adds to the file fixture a writer, a reader and a way to run code in a child process. Store and
// LoadItems agree on one layout, a Root with Item elements, so a change to one needs the other.
class ArchiveTest : public CFileFixture {
protected:
    // Writes each unit low byte first, after the mark FF FE unless mark is false: u"<" becomes FF
    // FE 3C 00.
    static std::string Utf16Bytes(const std::u16string& text, bool mark = true) {
        std::string bytes = mark ? std::string("\xFF\xFE", 2) : std::string();
        for (char16_t unit : text) {
            bytes += static_cast<char>(unit & 0xFF);
            bytes += static_cast<char>(unit >> 8);
        }
        return bytes;
    }

    // Writes <Root><Item Value="..."/>...</Root> with the given flags.
    bool Store(const std::string& name, uint32_t flags, const std::vector<std::u16string>& values) {
        CXmlArchive archive(flags);
        if (!archive.OpenArchive(Path(name), true)) return false;
        archive.AddElement(u"Root");
        archive.EnterElement();
        for (const auto& value : values) {
            // The value goes in twice, as text and as attribute, so that LoadItems can compare the
            // two escapings.
            archive.AddElement(u"Item", value);
            archive.SetAttribute(u"Value", value);
        }
        archive.LeaveElement();
        return archive.CloseArchive();
    }

    // An empty result can mean a file that did not open, one without Root, or a Root without
    // items; opened tells the first case from the others.
    std::vector<std::u16string> LoadItems(const std::string& name, bool* opened = nullptr) {
        std::vector<std::u16string> values;
        CXmlArchive archive(CXmlArchive::kReadFile);
        bool ok = archive.OpenArchive(Path(name), false);
        if (opened) *opened = ok;
        if (!ok || !archive.FindElement(u"Root")) return values;
        archive.EnterElement();
        while (archive.FindElement(u"Item")) {
            EXPECT_EQ(archive.GetAttribute(u"Value"), archive.GetElementText());
            values.push_back(archive.GetAttribute(u"Value"));
        }
        archive.CloseArchive();
        return values;
    }

    // Runs body in a forked copy of the process and returns its exit code, or 128 plus the signal
    // number if a signal ended it: SIGKILL is 9, giving 137. Exit codes of body should stay below
    // 128 to keep the two apart. Changes to memory in the child do not reach the parent.
    static int InChild(const std::function<int()>& body) {
        pid_t pid = ::fork();
        // _exit skips exit handlers and the flushing of buffers inherited from the parent, which
        // would otherwise happen twice.
        if (pid == 0) ::_exit(body());
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    }
};

TEST_F(ArchiveTest, Utf16PlainAndEncryptedRoundTrips) {
    const std::vector<std::u16string> values = {u"plain", u"< & > ' \"", u"Grüße 日本 \U0001F600", u""};
    ASSERT_TRUE(Store("plain.xml", CXmlArchive::kWritePlain, values));
    ASSERT_TRUE(Store("crypt.xml", CXmlArchive::kWriteEncrypted, values));
    EXPECT_EQ(LoadItems("plain.xml"), values);
    EXPECT_EQ(LoadItems("crypt.xml"), values);

    const std::string plain = ReadBytes("plain.xml");
    EXPECT_EQ(plain.substr(0, 2), "\xFF\xFE");
    // The declaration is 40 units, so 80 bytes plus the 2 of the mark; its line end lies outside
    // the comparison.
    EXPECT_EQ(plain.substr(0, 2 + 80), Utf16Bytes(u"<?xml version=\"1.0\" encoding=\"UTF-16\" ?>\r\n").substr(0, 82));
    const std::string crypt = ReadBytes("crypt.xml");
    EXPECT_EQ(crypt.size() % 32, 0u);
    EXPECT_EQ(crypt.find("xml"), std::string::npos);
    EXPECT_TRUE(m_messages.texts.empty());
}

TEST_F(ArchiveTest, EightBitFormReplacesWhatTheCodePageLacks) {
    // StoreMode alone gives the 8-bit form. The euro sign has a place in Windows-1252 and survives
    // although the declaration says ISO-8859-1; 日 and 本 have none and become one question mark
    // each.
    ASSERT_TRUE(Store("ansi.xml", CXmlArchive::StoreMode, {u"Café €", u"日本"}));
    EXPECT_EQ(ReadBytes("ansi.xml").rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n", 0), 0u);
    EXPECT_EQ(LoadItems("ansi.xml"), (std::vector<std::u16string>{u"Café €", u"??"}));
    ASSERT_TRUE(Store("ansi-crypt.xml", CXmlArchive::StoreMode | CXmlArchive::Encrypted, {u"Café"}));
    EXPECT_EQ(LoadItems("ansi-crypt.xml"), std::vector<std::u16string>{u"Café"});
}

TEST_F(ArchiveTest, OnlyTheByteOrderMarkDecidesAndTheDeclarationMustOpenTheFile) {
    const std::u16string body = u"<Root><Item Value=\"x\">x</Item></Root>";
    struct Case {
        std::string name;
        std::string bytes;
        bool opens;
    };
    // The first two bytes choose between UTF-16 and 8-bit text, so a declaration naming the other
    // form does no harm. The declaration still has to be the very first text, in either letter
    // case. Without the mark, UTF-16 is taken as 8-bit text and fails. In utf16-odd-last-byte the
    // final > is a single byte, 3E, which reads as the unit 003E and completes the closing Root
    // tag. What follows a zero unit or byte does not keep the file from opening.
    const Case cases[] = {
        {"utf16-says-iso", Utf16Bytes(u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n" + body), true},
        {"ansi-says-utf16", "<?xml version=\"1.0\" encoding=\"UTF-16\" ?>\r\n" + Utf16ToAnsi(body), true},
        {"upper-case", Utf16Bytes(u"<?XML VERSION=\"1.0\" ENCODING=\"UTF-16\" ?>\r\n" + body), true},
        {"no-line-end", "<?xml version=\"1.0\" encoding=\"x\" ?>" + Utf16ToAnsi(body), true},
        {"leading-blank", Utf16Bytes(u" <?xml version=\"1.0\" encoding=\"UTF-16\" ?>\r\n" + body), false},
        {"leading-comment", "<!-- c --><?xml version=\"1.0\" encoding=\"UTF-16\" ?>\r\n" + Utf16ToAnsi(body), false},
        {"utf16-without-mark", Utf16Bytes(u"<?xml version=\"1.0\" encoding=\"UTF-16\" ?>\r\n" + body, false), false},
        // An odd last byte is the low half of one more unit.
        {"utf16-odd-last-byte",
         Utf16Bytes(u"<?xml version=\"1.0\" encoding=\"UTF-16\" ?>\r\n" + body.substr(0, body.size() - 1)) + ">", true},
        {"utf16-zero-ends-text",
         Utf16Bytes(u"<?xml version=\"1.0\" encoding=\"UTF-16\" ?>\r\n" + body + std::u16string(1, u'\0') + u"<More/>"),
         true},
        {"ansi-zero-ends-text",
         "<?xml version=\"1.0\" encoding=\"x\" ?>" + Utf16ToAnsi(body) + std::string(1, '\0') + "<More/>", true},
        {"no-declaration", Utf16Bytes(body), false},
        {"ill-formed", Utf16Bytes(u"<?xml version=\"1.0\" encoding=\"UTF-16\" ?>\r\n<Root><Item>"), false},
        {"empty", "", false},
        {"one-byte", "<", false},
    };
    for (const Case& c : cases) {
        WriteBytes(c.name, c.bytes);
        bool opened = false;
        std::vector<std::u16string> items = LoadItems(c.name, &opened);
        EXPECT_EQ(opened, c.opens) << c.name;
        if (c.opens) {
            EXPECT_EQ(items, std::vector<std::u16string>{u"x"}) << c.name;
        }
    }
    EXPECT_TRUE(m_messages.texts.empty()) << "load failures are not reported";
}

TEST_F(ArchiveTest, EightBitTextIsUtf8WhenItsDeclarationOrMarkSaysSo) {
    // C3 BC is ü in UTF-8. Read as Windows-1252 the same bytes are two characters, U+00C3 and
    // U+00BC, which is what the declared-other row expects. A lone FC is not valid UTF-8 but is ü
    // in Windows-1252.
    const std::string body = "<Root><Item Value=\"J\xC3\xBCrgen\">J\xC3\xBCrgen</Item></Root>";
    struct Case {
        std::string name;
        std::string bytes;
        std::u16string value;
    };
    const Case cases[] = {
        {"declared", "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n" + body, u"J\u00fcrgen"},
        {"declared-single-quotes", "<?xml version=\"1.0\" encoding='utf8'?>\n" + body, u"J\u00fcrgen"},
        {"marked", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"x\" ?>\r\n" + body, u"J\u00fcrgen"},
        {"declared-other", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n" + body, u"J\u00c3\u00bcrgen"},
        // A stray 8-bit character in a file declared UTF-8 keeps its Windows-1252 meaning.
        {"declared-stray-byte",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<Root><Item Value=\"J\xFCrgen\">J\xFCrgen</Item></Root>",
         u"J\u00fcrgen"},
    };
    for (const Case& c : cases) {
        for (bool encrypted : {false, true}) {
            CFileException error;
            // The archive's own WriteBytes stores the given bytes plain or encrypted, so the
            // choice of encoding is tested after decryption too. 0600 lets the owner alone read
            // and write.
            ASSERT_TRUE(CXmlArchive::WriteBytes(Path(c.name), {c.bytes}, encrypted, 0600, error));
            bool opened = false;
            EXPECT_EQ(LoadItems(c.name, &opened), std::vector<std::u16string>{c.value}) << c.name << encrypted;
            EXPECT_TRUE(opened) << c.name;
        }
    }
}

TEST_F(ArchiveTest, FilesLargerThanTheEngineHoldsAreRefusedUnread) {
    // Sparse files: only their first bytes are written.
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"x\" ?>\r\n<Root>";
    struct Case {
        std::string name;
        std::string start;
        uintmax_t size;
    };
    // Each size is just past its limit. A UTF-16 file has 2 bytes for the mark and 2 for each
    // unit, so a limit of N units ends at 2N + 2 bytes and 2N + 4 is one unit too many. The last
    // row has no start text, so the general file limit applies whatever the form.
    const Case cases[] = {
        {"eight-bit", declaration, uintmax_t{CXmlDoc::kMaxDocumentLength} + 1},
        {"utf16", Utf16Bytes(u"<?xml version=\"1.0\" encoding=\"UTF-16\" ?>\r\n<Root>"),
         uintmax_t{CXmlDoc::kMaxDocumentLength} * 2 + 4},
        {"any", "", uintmax_t{CXmlArchive::kMaxFileLength} + 1},
    };
    for (const Case& c : cases) {
        WriteBytes(c.name, c.start);
        fs::resize_file(m_dir / c.name, c.size);
        CXmlArchive archive(CXmlArchive::kReadFile);
        // The second argument asks for a message on failure, which is why three texts are expected
        // below; LoadItems passes false, and its failures to open stay silent.
        EXPECT_FALSE(archive.OpenArchive(Path(c.name), true)) << c.name;
        EXPECT_EQ(archive.GetFileError().m_cause, FileErrorCause::TooLarge) << c.name;
    }
    ASSERT_EQ(m_messages.texts.size(), 3u);
    EXPECT_NE(m_messages.texts[0].find(u"'eight-bit' cannot be opened: the file is larger than allowed"),
              std::u16string::npos);
}

// A large UTF-16 file gives the document its text holds, with an odd last byte too (a unit of its
// own); a change of the document leaves the file as it was.
TEST_F(ArchiveTest, LargeUtf16FilesGiveTheDocumentTheyHold) {
    const std::string path = (m_dir / "big.xml").string();
    std::u16string text = u"<?xml version=\"1.0\" encoding=\"UTF-16\" ?>\r\n<Root>";
    // The shortest item, with the value 0, has 17 units or 34 bytes, so 40000 items take at least
    // 1,360,000 bytes, well past the 1 MiB asserted below.
    for (int i = 0; i < 40000; ++i) text += u"<Item Value=\"" + DecimalText(i) + u"\"/>";
    text += u"</Root>";
    for (const std::string last : {"", "x"}) {
        WriteBytes("big.xml", Utf16Bytes(text) + last);
        ASSERT_GT(fs::file_size(path), 1u << 20);
        CXmlArchive read(CXmlArchive::kReadFile);
        EXPECT_TRUE(read.OpenArchive(Path("big.xml"), false)) << last;
        EXPECT_EQ(read.GetDocument(), text + (last.empty() ? u"" : u"x")) << last;
    }

    WriteBytes("big.xml", Utf16Bytes(text));
    CXmlArchive read(CXmlArchive::kReadFile);
    ASSERT_TRUE(read.OpenArchive(Path("big.xml"), false));
    ASSERT_TRUE(read.FindElement(u"Root"));
    read.EnterElement();
    ASSERT_TRUE(read.FindElement(u"Item"));
    ASSERT_TRUE(read.SetAttribute(read.GetCurrentPosition(), u"Value", u"changed"));
    // The new value is six characters longer than the 0 it replaces, and the item after it must
    // still follow intact.
    EXPECT_NE(read.GetDocument().find(u"<Root><Item Value=\"changed\"/><Item Value=\"1\"/>"), std::u16string::npos);
    EXPECT_EQ(ReadBytes("big.xml"), Utf16Bytes(text));
}

TEST_F(ArchiveTest, EncryptedFilesNeedTheirKeyAndEndOnBlockBoundaries) {
    // Declaration (44 units) + "<R/>\r\n" (6 units) + mark = 102 bytes; "<Root/>" variations move the end.
    for (size_t padding = 0; padding < 20; ++padding) {
        CXmlArchive archive(CXmlArchive::kWriteEncrypted);
        ASSERT_TRUE(archive.OpenArchive(Path("block.xml"), true));
        archive.AddElement(u"R", std::u16string(padding, u'a'));
        ASSERT_TRUE(archive.CloseArchive());
        CXmlArchive reader(CXmlArchive::kReadFile);
        ASSERT_TRUE(reader.OpenArchive(Path("block.xml"), false)) << padding;
        ASSERT_TRUE(reader.FindElement(u"R"));
        EXPECT_EQ(reader.GetElementText(), std::u16string(padding, u'a'));
    }

    ASSERT_TRUE(Store("crypt.xml", CXmlArchive::kWriteEncrypted, {u"secret"}));
    std::string bytes = ReadBytes("crypt.xml");
    bytes[5] ^= 0x01;
    WriteBytes("damaged.xml", bytes);
    bool opened = true;
    LoadItems("damaged.xml", &opened);
    EXPECT_FALSE(opened);
    EXPECT_TRUE(m_messages.texts.empty());
}

TEST_F(ArchiveTest, ReadsLeaveTheCallersValueWhenThereIsNothingToRead) {
    CXmlArchive archive(CXmlArchive::kParsedText);
    EXPECT_FALSE(archive.ParseText(nullptr));
    ASSERT_TRUE(archive.ParseText(u"<General><Font>Tahoma</Font><Wide>abc</Wide><ShowSIP> -3x</ShowSIP></General>"));
    ASSERT_TRUE(archive.FindElement(u"General"));
    archive.EnterElement();
    std::u16string font = u"unchanged";
    EXPECT_FALSE(archive.ReadString(u"Missing", font));
    EXPECT_EQ(font, u"unchanged");
    EXPECT_TRUE(archive.ReadString(u"Font", font));
    EXPECT_EQ(font, u"Tahoma");
    int32_t value = 7;
    // The result says that the element was found, not that it held a number: abc is no number, so
    // true comes back and 7 stays.
    EXPECT_TRUE(archive.ReadInt(u"Wide", value));
    EXPECT_EQ(value, 7);
    // Leading blanks are skipped and reading stops at the first character that is no digit, so "
    // -3x" gives -3.
    EXPECT_TRUE(archive.ReadInt(u"ShowSIP", value));
    EXPECT_EQ(value, -3);
    EXPECT_FALSE(archive.ReadInt(u"Font", value)) << "lookups only go forward";
    EXPECT_FALSE(archive.ReadString(u"Font", font, /*fromTop=*/true)) << "from the top means the document level";
    EXPECT_TRUE(archive.ReadString(u"General", font, /*fromTop=*/true));
    EXPECT_TRUE(archive.CloseArchive());
    EXPECT_FALSE(archive.CloseArchive()) << "a second close writes nothing";
}

TEST_F(ArchiveTest, ReadIntTakesAnyWhiteSpaceBeforeTheNumber) {
    struct Case {
        const char16_t* text;
        int32_t expected;  // 99: unchanged
    };
    // White space may stand before the sign but not between sign and digits: +8 gives 8, while "-
    // 9" has no number and leaves 99. No row yields 99 by reading, so 99 here means untouched.
    const Case cases[] = {
        {u"\v5", 5}, {u"\f 6", 6}, {u"\r\n\t-7\r\n", -7}, {u"+8", 8}, {u"- 9", 99}, {u"+", 99}, {u"", 99},
    };
    for (const Case& c : cases) {
        CXmlArchive archive(CXmlArchive::kParsedText);
        ASSERT_TRUE(archive.ParseText(u"<Settings><Width>" + CXmlDoc::EscapeText(c.text) + u"</Width></Settings>"));
        ASSERT_TRUE(archive.FindElement(u"Settings"));
        archive.EnterElement();
        int32_t value = 99;
        EXPECT_TRUE(archive.ReadInt(u"Width", value));
        EXPECT_EQ(value, c.expected) << Utf16ToUtf8(c.text);
    }
}

TEST_F(ArchiveTest, AnOpenFileLoadsPlainOrEncrypted) {
    ASSERT_TRUE(Store("plain.xml", CXmlArchive::kWritePlain, {u"p"}));
    ASSERT_TRUE(Store("crypt.xml", CXmlArchive::kWriteEncrypted, {u"c"}));
    for (const auto& [name, value] : {std::pair{"plain.xml", u"p"}, std::pair{"crypt.xml", u"c"}}) {
        CFile file;
        ASSERT_TRUE(file.Open(Path(name), CFile::modeRead | CFile::shareDenyWrite));
        file.Seek(7, CFile::begin);  // read from the start whatever the position
        CXmlArchive archive(CXmlArchive::kReadFile);
        ASSERT_TRUE(archive.OpenArchive(file)) << name;
        EXPECT_EQ(archive.GetFilePath(), Path(name));
        ASSERT_TRUE(archive.FindElement(u"Root"));
        archive.EnterElement();
        ASSERT_TRUE(archive.FindElement(u"Item"));
        EXPECT_EQ(archive.GetElementText(), value);
    }
    CFile file;
    ASSERT_TRUE(file.Open(Path("plain.xml"), CFile::modeRead));
    CXmlArchive store(CXmlArchive::kWritePlain);
    // An open file can serve as a source only; a writing archive refuses it.
    EXPECT_FALSE(store.OpenArchive(file));
}

TEST_F(ArchiveTest, StoreModeLeavesTheOldFileUntilTheNewOneIsComplete) {
    WriteBytes("users.xml", "old content");
    {
        CXmlArchive archive(CXmlArchive::kWritePlain);
        ASSERT_TRUE(archive.OpenArchive(Path("users.xml"), true));
        EXPECT_EQ(ReadBytes("users.xml"), "old content") << "opening for store does not empty the file";
        archive.AddElement(u"Root");
    }  // only CloseArchive writes: an archive destroyed unclosed (an exception unwinding) writes nothing
    EXPECT_EQ(ReadBytes("users.xml"), "old content");
    try {
        CXmlArchive archive(CXmlArchive::kWriteEncrypted);
        ASSERT_TRUE(archive.OpenArchive(Path("users.xml"), true));
        archive.AddElement(u"Root");
        throw std::runtime_error("failed while the document was built");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(ReadBytes("users.xml"), "old content");

    WriteBytes("users.xml", "old content");
    const std::u16string target = Path("users.xml");
    // SIGKILL cannot be caught and runs no destructors, unlike the scope exit and the exception
    // above, so the old file must survive without any cleanup.
    int result = InChild([&] {
        CXmlArchive archive(CXmlArchive::kWritePlain);
        archive.OpenArchive(target, true);
        archive.AddElement(u"Root");
        ::kill(::getpid(), SIGKILL);  // the program stops before the save
        return 0;
    });
    EXPECT_EQ(result, 128 + SIGKILL);
    EXPECT_EQ(ReadBytes("users.xml"), "old content");
}

TEST_F(ArchiveTest, FailedSavesAreReportedAndKeepTheOldFile) {
    CXmlArchive missing(CXmlArchive::kWritePlain);
    // The folder does not exist, so opening for store fails at once with a message, before a
    // document is built.
    EXPECT_FALSE(missing.OpenArchive(Path("no-folder/users.rtusers"), true));
    ASSERT_EQ(m_messages.texts.size(), 1u);
    EXPECT_EQ(m_messages.icons[0], MessageIcon::Exclamation);
    EXPECT_NE(m_messages.texts[0].find(u"'users.rtusers'"), std::u16string::npos);

    CXmlArchive quiet(CXmlArchive::kReadFile);
    EXPECT_FALSE(quiet.OpenArchive(Path("nothing.xml"), false));
    EXPECT_EQ(m_messages.texts.size(), 1u);

    ASSERT_TRUE(Store("users.xml", CXmlArchive::kWriteEncrypted, {u"old"}));
    const std::string old = ReadBytes("users.xml");
    const std::u16string target = Path("users.xml");
    for (uint32_t flags : {CXmlArchive::kWritePlain, CXmlArchive::kWriteEncrypted}) {
        // The child may write 4 KiB: the save of a larger document fails part-way.
        int result = InChild([&] {
            // The child's messages stay in its own memory, so it inspects them itself and reports
            // by exit code: 1 for opening, 2 for a save that wrongly succeeded, 3 for the number
            // of messages, 4 for their wording.
            CRecordingMessages childMessages;
            CMessageService::Install(&childMessages);
            ::signal(SIGXFSZ, SIG_IGN);
            // Passing the size limit normally sends SIGXFSZ and ends the process. With the signal
            // ignored, the write fails with an error instead, and the archive lives to report it.
            rlimit limit{4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            CXmlArchive archive(flags);
            if (!archive.OpenArchive(target, true)) return 1;
            for (int i = 0; i < 500; ++i) archive.AddElement(u"Item", u"a value that fills the file");
            if (archive.CloseArchive()) return 2;
            if (childMessages.texts.size() != 1) return 3;
            return childMessages.texts[0].find(u"larger than allowed") != std::u16string::npos ? 0 : 4;
        });
        EXPECT_EQ(result, 0) << flags;
        EXPECT_EQ(ReadBytes("users.xml"), old);
    }
    EXPECT_EQ(LoadItems("users.xml"), std::vector<std::u16string>{u"old"});
}

TEST_F(ArchiveTest, ASaveKilledAtAnyMomentLeavesAReadableFile) {
    ASSERT_TRUE(Store("users.xml", CXmlArchive::kWriteEncrypted, {u"old"}));
    const std::u16string target = Path("users.xml");
    // A document this large makes building and saving take long enough for the delays to fall at
    // different stages.
    std::vector<std::u16string> big(20000, u"new value of some length");
    // Where the kill lands depends on the machine, so both the old and the new content pass; a
    // mixture, or a file that does not open and so loads as an empty list, fails. Once a pass
    // completes its save, later passes start from the new content.
    for (int delayMs : {0, 2, 5, 10, 20}) {
        pid_t pid = ::fork();
        if (pid == 0) {
            CXmlArchive archive(CXmlArchive::kWriteEncrypted);
            archive.OpenArchive(target, true);
            archive.AddElement(u"Root");
            archive.EnterElement();
            for (const auto& value : big) {
                archive.AddElement(u"Item", value);
                archive.SetAttribute(u"Value", value);
            }
            archive.LeaveElement();
            archive.CloseArchive();
            ::_exit(0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        std::vector<std::u16string> items = LoadItems("users.xml");
        EXPECT_TRUE(items == std::vector<std::u16string>{u"old"} || items == big) << delayMs;
    }
}

// A save killed after its temporary got its name and before the rename leaves a full copy beside the
// target; the next open or save of the file removes it and says so, and nothing else.
TEST_F(ArchiveTest, LeftoversOfKilledSavesGoAtTheNextOpenOrSave) {
    // A leftover is a dot, the target's name, a dot and six letters or digits. These names miss by
    // one point: five characters, seven, a hyphen, another target, no leading dot. They must
    // survive both passes.
    const std::vector<std::string> others = {".users.xml.Ab3dE", ".users.xml.Ab3dE9x", ".users.xml.Ab-dE9",
                                             ".other.xml.Ab3dE9", "users.xml.Ab3dE9"};
    for (const bool save : {false, true}) {
        ASSERT_TRUE(Store("users.xml", CXmlArchive::kWritePlain, {u"old"}));
        WriteBytes(".users.xml.Ab3dE9", "a copy with passwords in clear");
        WriteBytes(".users.xml.zZ0000", "another");
        for (const std::string& name : others) WriteBytes(name, "not ours");
        m_messages.texts.clear();
        if (save) {
            ASSERT_TRUE(Store("users.xml", CXmlArchive::kWritePlain, {u"new"}));
        } else {
            // The two removals are reported even though LoadItems asks for no message on failure.
            EXPECT_EQ(LoadItems("users.xml"), std::vector<std::u16string>{u"old"});
        }
        EXPECT_FALSE(std::filesystem::exists(m_dir / ".users.xml.Ab3dE9")) << save;
        EXPECT_FALSE(std::filesystem::exists(m_dir / ".users.xml.zZ0000")) << save;
        for (const std::string& name : others) EXPECT_TRUE(std::filesystem::exists(m_dir / name)) << name;
        ASSERT_EQ(m_messages.texts.size(), 2u) << save;
        EXPECT_NE(m_messages.texts[0].find(u"interrupted save"), std::u16string::npos);
    }
}

TEST_F(ArchiveTest, TheSiteKeyReplacesTheDefault) {
    ASSERT_TRUE(Store("default.xml", CXmlArchive::kWriteEncrypted, {u"x"}));
    std::string keyBytes(96, '\0');
    // Gives 96 bytes that differ from one another: 3, 10, 17 and so on, cut to 8 bits. As 7 is
    // odd, no value returns within 256 steps.
    for (size_t i = 0; i < keyBytes.size(); ++i) keyBytes[i] = static_cast<char>(i * 7 + 3);
    WriteBytes("site.key", keyBytes);
    CFileKey site;
    ASSERT_TRUE(site.LoadFile(Path("site.key")));
    CFileKey::Install(&site);
    ASSERT_TRUE(Store("site.xml", CXmlArchive::kWriteEncrypted, {u"y"}));
    EXPECT_EQ(LoadItems("site.xml"), std::vector<std::u16string>{u"y"});
    bool opened = true;
    LoadItems("default.xml", &opened);
    EXPECT_FALSE(opened) << "a file of the default key does not open under the site key";
    // Puts the default key back for the load below and for later tests, before site goes out of
    // scope.
    CFileKey::Install(nullptr);
    EXPECT_EQ(LoadItems("default.xml"), std::vector<std::u16string>{u"x"});
}

}  // namespace
}  // namespace editusr
