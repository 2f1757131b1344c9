// Opening a large users file through CXmlArchive, plain and encrypted, against its parts measured in
// the same run: parsing the same text with CXmlDoc::SetDocument, and decrypting the same number of
// bytes with the container alone. The document is generated here as the editor writes it: 1,000
// groups of 100 users each, every user's Name element with its 29 attributes.
//
// After the benchmarks the run prints the ratio encrypted OpenArchive / (parse + decrypt), with the
// parse into a new document (as each opening of a file makes one) and into a reused one; the target
// is at most 1.5.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "common/TempFolder.h"
#include "crypt/CryptFile.h"
#include "crypt/FileKey.h"
#include "platform/Text.h"
#include "xml/XmlArchive.h"
#include "xml/XmlDoc.h"

namespace editusr {
namespace {

namespace fs = std::filesystem;

constexpr int kGroups = 1000;
constexpr int kUsersPerGroup = 100;

// Paired by position with groupValues in GenerateDocument: a name added, dropped or moved here
// needs the same change there, or values land under the wrong attributes.
const char16_t* const kGroupAttributes[] = {
    u"Description",           u"DefAccLevel",          u"DefLevel",
    u"LogonScript",           u"LogoffScript",         u"EnableAutoLogoff",
    u"AutoLogoffSecsTimeout", u"ExpiringDaysPassword", u"Language",
    u"SynopticStyleSuorce",   u"WebClientAutoLoggoff",
};
// Paired by position with the list UserValues returns, in the same way.
const char16_t* const kUserAttributes[] = {
    u"Password",
    u"NumericPassword",
    u"Description",
    u"ExpDaysPassw",
    u"AccessLevel",
    u"Level",
    u"MobileCountryCode",
    u"MobileAreaCode",
    u"MobilePhoneNumber",
    u"VoiceCountryCode",
    u"VoiceAreaCode",
    u"VoicePhoneNumber",
    u"FaxCountryCode",
    u"FaxAreaCode",
    u"FaxPhoneNumber",
    u"MessengerRecipient",
    u"Email",
    u"AccDisabled",
    u"CannotBeChanged",
    u"LogonScript",
    u"LogoffScript",
    u"EnableAutoLogoff",
    u"AutoLogoffSecsTimeout",
    u"TimePassword",
    u"MustChangePassword",
    u"Language",
    u"SynopticStyleSuorce",
    u"CannotChangePassword",
    u"WebClientAutoLoggoff",
};
// The loops in GenerateDocument run to these counts and index the value lists with them, so each
// list has to hold as many values as its table has names.
static_assert(std::size(kGroupAttributes) == 11 && std::size(kUserAttributes) == 29);

// Draws each digit on its own, so leading zeros stay and the length is exact: three digits may
// give "070".
std::u16string Number(std::mt19937& random, int digits) {
    std::u16string text;
    for (int i = 0; i < digits; ++i) text += static_cast<char16_t>(u'0' + random() % 10);
    return text;
}

// True for about one user in four.
std::u16string Flag(std::mt19937& random) {
    return random() % 4 == 0 ? u"true" : u"false";
}

// Values of the kinds and lengths a real users file holds.
std::vector<std::u16string> UserValues(std::mt19937& random, int group, int user) {
    // Group 12, user 7 gives "12_7", which keeps descriptions, recipients and e-mail addresses
    // different for every user.
    const std::u16string id = DecimalText(group) + u"_" + DecimalText(user);
    // The day stops at 28 so that it exists in every month. Month and day are padded by hand, 3
    // and 7 giving "2024-03-07", while minutes and seconds run from 10 to 59 and need no padding.
    const int month = 1 + static_cast<int>(random() % 12);
    const int day = 1 + static_cast<int>(random() % 28);
    std::u16string time = u"2024-" + std::u16string(month < 10 ? u"0" : u"") + DecimalText(month) + u"-" +
                          std::u16string(day < 10 ? u"0" : u"") + DecimalText(day) + u"T08:" +
                          DecimalText(10 + random() % 50) + u":" + DecimalText(10 + random() % 50) + u"Z";
    // A braced list is evaluated from left to right, so the draws happen in the order written;
    // moving an entry changes the values after it as well. The mask keeps the upper 16 bits of a
    // draw: 0x12345678 becomes 0x12340000, written as 305397760. The timeout is a whole number of
    // minutes from 60 to 1800 seconds. The three fax values are empty, and the description ends in
    // a letter outside ASCII, so the text is not all plain characters.
    return {
        u"pw" + Number(random, 8),
        Number(random, 6),
        u"Operator " + id + u" Line " + DecimalText(group % 12) + u" Ä",
        DecimalText(random() % 2 ? 90 : 0),
        DecimalText(static_cast<uint32_t>(random() & 0xFFFF0000u)),
        random() % 8 == 0 ? u"4294967295" : DecimalText(random() % 1000),
        u"+49",
        Number(random, 3),
        Number(random, 7),
        u"+49",
        Number(random, 4),
        Number(random, 6),
        u"",
        u"",
        u"",
        u"operator" + id,
        u"operator." + id + u"@plant.example.com",
        Flag(random),
        Flag(random),
        random() % 3 == 0 ? u"Scripts\\Logon.vbs" : u"",
        random() % 3 == 0 ? u"Scripts\\Logoff.vbs" : u"",
        Flag(random),
        DecimalText(60 * (1 + random() % 30)),
        time,
        Flag(random),
        random() % 2 ? u"English" : u"Deutsch",
        random() % 2 ? u"Default" : u"HighContrast",
        Flag(random),
        u"0",
    };
}

// Builds the tree with the document's cursor: AddElement adds at the current level, EnterElement
// goes inside the element just added, and LeaveElement comes back out. A group's own data sits on
// its Name element, followed by a UsersList with one User element per user.
std::u16string GenerateDocument() {
    // The fixed seed makes each run of a build measure the same text.
    std::mt19937 random(2024);
    CXmlDoc doc;
    doc.AddElement(u"UserAndGroupSettings");
    doc.EnterElement();
    doc.AddElement(u"UserGroupsList");
    doc.EnterElement();
    for (int g = 0; g < kGroups; ++g) {
        doc.AddElement(u"UserGroup");
        doc.EnterElement();
        doc.AddElement(u"Name", u"Group " + DecimalText(g));
        const std::u16string groupValues[] = {
            u"Operators of area " + DecimalText(g),
            DecimalText(static_cast<uint32_t>(random() & 0xFFFF0000u)),
            DecimalText(random() % 1000),
            u"",
            u"",
            Flag(random),
            DecimalText(600),
            DecimalText(90),
            u"English",
            u"Default",
            u"0",
        };
        // Set while Name is still the element last added; after the AddElement below they would go
        // to UsersList.
        for (size_t a = 0; a < std::size(kGroupAttributes); ++a) doc.SetAttribute(kGroupAttributes[a], groupValues[a]);
        doc.AddElement(u"UsersList");
        doc.EnterElement();
        for (int u = 0; u < kUsersPerGroup; ++u) {
            doc.AddElement(u"User");
            doc.EnterElement();
            doc.AddElement(u"Name", u"user" + DecimalText(g) + u"_" + DecimalText(u));
            const std::vector<std::u16string> values = UserValues(random, g, u);
            for (size_t a = 0; a < std::size(kUserAttributes); ++a) doc.SetAttribute(kUserAttributes[a], values[a]);
            // Back out of User, so that the next one becomes its sibling and not its child.
            doc.LeaveElement();
        }
        // Two levels were entered for this group, UsersList and UserGroup, and both are left
        // before the next group is added.
        doc.LeaveElement();
        doc.LeaveElement();
    }
    // Makes a string of its own, as doc ends with this function.
    return std::u16string(doc.GetDocument());
}

// The generated document, its files and their sizes, made once per run.
struct Files {
    // Declared before folder, which is initialised from its path. It also outlives the other
    // members, and its destructor removes both files.
    bench::TempFolder temp{"editusr-bench-archive"};
    fs::path folder = temp.path;
    std::u16string text;
    std::u16string plain;
    std::u16string encrypted;
    int64_t encryptedBytes = 0;

    Files() {
        text = GenerateDocument();
        plain = Utf8ToUtf16((folder / "users.rtusers").string());
        encrypted = Utf8ToUtf16((folder / "users-encrypted.rtusers").string());
        // Both files are written from the same text, so the encrypted and plain results differ
        // only in the way it is stored. Without either file the benchmarks have nothing to
        // measure, so a failure ends the program.
        for (auto [path, flags] :
             {std::pair{plain, CXmlArchive::kWritePlain}, std::pair{encrypted, CXmlArchive::kWriteEncrypted}}) {
            CXmlArchive archive(flags);
            if (!archive.OpenArchive(path, true)) std::abort();
            archive.SetDocument(text);
            if (!archive.CloseArchive()) std::abort();
        }
        // The size on disk, which serves both as the base of the encrypted rates and as the buffer
        // size in BM_DecryptFile.
        encryptedBytes = static_cast<int64_t>(fs::file_size(folder / "users-encrypted.rtusers"));
        std::printf("document: %zu units (%.1f MB as UTF-16), plain file %.1f MB, encrypted file %.1f MB\n",
                    text.size(), text.size() * 2 / 1e6, fs::file_size(folder / "users.rtusers") / 1e6,
                    encryptedBytes / 1e6);
    }
};

// Built on the first call and destroyed at normal program exit, which is when the folder goes
// away. The benchmarks call it ahead of their timed loops, so generating the document is not
// counted in any of them.
Files& TheFiles() {
    static Files files;
    return files;
}

// Called after the loop, when iterations() holds the final count; the library wants the total over
// all iterations.
void Report(benchmark::State& state, int64_t bytes) {
    state.SetBytesProcessed(state.iterations() * bytes);
}

// The archive is created and destroyed inside the loop, so the time covers its whole life,
// including the release of its memory.
void BM_OpenArchiveEncrypted(benchmark::State& state) {
    Files& files = TheFiles();
    for (auto _ : state) {
        CXmlArchive archive(CXmlArchive::kReadFile);
        if (!archive.OpenArchive(files.encrypted, false)) state.SkipWithError("encrypted file did not open");
        benchmark::DoNotOptimize(archive.GetRecordCount());
    }
    Report(state, files.encryptedBytes);
}

void BM_OpenArchivePlain(benchmark::State& state) {
    Files& files = TheFiles();
    for (auto _ : state) {
        CXmlArchive archive(CXmlArchive::kReadFile);
        if (!archive.OpenArchive(files.plain, false)) state.SkipWithError("plain file did not open");
        benchmark::DoNotOptimize(archive.GetRecordCount());
    }
    // Counted in UTF-16 bytes like the parse benchmarks, whereas the encrypted ones count bytes on
    // disk. Compare times between the two kinds, not rates.
    Report(state, static_cast<int64_t>(files.text.size() * 2));
}

// A new document per iteration, as each opening of a file makes one.
void BM_ParseDocument(benchmark::State& state) {
    Files& files = TheFiles();
    for (auto _ : state) {
        CXmlDoc doc;
        if (!doc.SetDocument(files.text)) state.SkipWithError("text did not parse");
        benchmark::DoNotOptimize(doc.GetRecordCount());
    }
    Report(state, static_cast<int64_t>(files.text.size() * 2));
}

// One document for all iterations: its memory is already in place, so this is the parse alone (with
// the copy of the text into the document).
void BM_ParseDocumentReused(benchmark::State& state) {
    Files& files = TheFiles();
    CXmlDoc doc;
    // Parsed once before timing starts, so that even the first timed iteration finds the memory in
    // place.
    doc.SetDocument(files.text);
    for (auto _ : state) {
        if (!doc.SetDocument(files.text)) state.SkipWithError("text did not parse");
        benchmark::DoNotOptimize(doc.GetRecordCount());
    }
    Report(state, static_cast<int64_t>(files.text.size() * 2));
}

// The container reading the whole encrypted file into a buffer that is kept between iterations.
void BM_DecryptFile(benchmark::State& state) {
    Files& files = TheFiles();
    std::vector<uint8_t> buffer(static_cast<size_t>(files.encryptedBytes));
    for (auto _ : state) {
        COXCryptFile crypt;
        if (!crypt.Open(files.encrypted, CFile::modeRead | CFile::shareDenyWrite)) state.SkipWithError("no file");
        // The key has to be set between opening and the first read, as Read hands back decrypted
        // bytes.
        crypt.SetKey(CFileKey::Current());
        // The container has to deliver as many bytes as the file has on disk; fewer would make the
        // decrypt part look cheaper, so the run is marked as failed.
        if (crypt.Read(buffer.data(), buffer.size()) != buffer.size()) state.SkipWithError("short read");
        crypt.Close();
        benchmark::DoNotOptimize(buffer.data());
    }
    Report(state, files.encryptedBytes);
}

// The function names are also the keys main looks up for the ratios: after a rename here alone,
// the ratio lines simply stop appearing. Real time matches the figure RecordingReporter keeps.
BENCHMARK(BM_OpenArchiveEncrypted)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_OpenArchivePlain)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_ParseDocument)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_ParseDocumentReused)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_DecryptFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// Keeps the time per iteration of every run for the ratio printed at the end.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    // Keeps seconds per iteration, then lets the console reporter print as usual: 4.5 s over 30
    // iterations is stored as 0.15. With repetitions, the last one stored wins.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Leaves out aggregate rows such as mean and median, and failed runs, which then have
            // no entry in the map. The key is the bare function name, without suffixes such as the
            // minimum time.
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                seconds[run.run_name.function_name] = run.real_accumulated_time / static_cast<double>(run.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

}  // namespace
}  // namespace editusr

// Arguments are checked first, so a mistyped option ends the program before the large document is
// generated. The files are then made ahead of the first benchmark.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    editusr::TheFiles();
    editusr::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& s = reporter.seconds;
    // A benchmark that was filtered out or failed has no entry. The check comes before any use of
    // [], which would insert a zero and spoil the ratio.
    if (s.count("BM_OpenArchiveEncrypted") && s.count("BM_ParseDocument") && s.count("BM_DecryptFile")) {
        // With a parse of 0.3 s and a decrypt of 0.1 s, an opening of 0.5 s gives 0.5 / 0.4 =
        // 1.25, within the target.
        const double parts = s["BM_ParseDocument"] + s["BM_DecryptFile"];
        std::printf("encrypted OpenArchive %.1f ms / (parse %.1f ms + decrypt %.1f ms) = %.2f (target <= 1.5)\n",
                    s["BM_OpenArchiveEncrypted"] * 1e3, s["BM_ParseDocument"] * 1e3, s["BM_DecryptFile"] * 1e3,
                    s["BM_OpenArchiveEncrypted"] / parts);
    }
    // The stricter comparison: a parse into memory already in place usually takes less time, which
    // makes the divisor smaller and the ratio larger.
    if (s.count("BM_OpenArchiveEncrypted") && s.count("BM_ParseDocumentReused") && s.count("BM_DecryptFile")) {
        const double parts = s["BM_ParseDocumentReused"] + s["BM_DecryptFile"];
        std::printf("encrypted OpenArchive / (parse into a reused document %.1f ms + decrypt) = %.2f\n",
                    s["BM_ParseDocumentReused"] * 1e3, s["BM_OpenArchiveEncrypted"] / parts);
    }
    // No decryption on either side, so this shows what OpenArchive costs beyond the parse.
    if (s.count("BM_OpenArchivePlain") && s.count("BM_ParseDocument")) {
        std::printf("plain OpenArchive %.1f ms / parse %.1f ms = %.2f\n", s["BM_OpenArchivePlain"] * 1e3,
                    s["BM_ParseDocument"] * 1e3, s["BM_OpenArchivePlain"] / s["BM_ParseDocument"]);
    }
    benchmark::Shutdown();
    return 0;
}
