// The XML engine against pugixml and RapidXML on a users document like the one the editor writes:
// 1,000 groups of 100 users (100,000 users), each group's Name with 11 attributes, each user's Name
// with 29, as UTF-16 text.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <pugixml.hpp>
#include <rapidxml/rapidxml.hpp>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "xml/XmlDoc.h"
#include "xml/XmlScan.h"

namespace editusr {
namespace {

// An entry here and the value at the same index in MakeGroup form a pair, so both lists must
// change together. The loops differ in which side they count: WriteUsers and UsersText run over
// the attribute names and BM_Build_Pugixml over the values, so a list that is one longer than its
// partner makes one of them index past the end of the other.
const char* const kGroupAttributes[] = {"Description",           "DefAccLevel",          "DefLevel",
                                        "LogonScript",           "LogoffScript",         "EnableAutoLogoff",
                                        "AutoLogoffSecsTimeout", "ExpiringDaysPassword", "Language",
                                        "SynopticStyleSuorce",   "WebClientAutoLoggoff"};

// Paired by index with the values in MakeUser, under the same rule as the group list.
// BM_ReadUserAttributes also hands these names to ReadAttributesInOrder, so their order is the
// order in which it expects them in the start tag. The arena of BM_Parse_RapidXml_WarmArena
// reserves 30 attributes a node, which covers the 29 here; a longer list needs that number raised.
const char* const kUserAttributes[] = {"Password",
                                       "NumericPassword",
                                       "Description",
                                       "ExpDaysPassw",
                                       "AccessLevel",
                                       "Level",
                                       "MobileCountryCode",
                                       "MobileAreaCode",
                                       "MobilePhoneNumber",
                                       "VoiceCountryCode",
                                       "VoiceAreaCode",
                                       "VoicePhoneNumber",
                                       "FaxCountryCode",
                                       "FaxAreaCode",
                                       "FaxPhoneNumber",
                                       "MessengerRecipient",
                                       "Email",
                                       "AccDisabled",
                                       "CannotBeChanged",
                                       "LogonScript",
                                       "LogoffScript",
                                       "EnableAutoLogoff",
                                       "AutoLogoffSecsTimeout",
                                       "TimePassword",
                                       "MustChangePassword",
                                       "Language",
                                       "SynopticStyleSuorce",
                                       "CannotChangePassword",
                                       "WebClientAutoLoggoff"};

// Totals of users should be multiples of this: the group count is users / kUsersPerGroup rounded
// down, so 1,050 would give 10 groups and 1,000 users.
constexpr int kUsersPerGroup = 100;

// Field values of one record as 8-bit text (all ASCII), in the order of the attribute lists.
struct Record {
    std::string name;
    // Holds one value per attribute, empty strings included, since an empty value still becomes an
    // attribute in the document.
    std::vector<std::string> values;
};

Record MakeGroup(int g) {
    const std::string n = std::to_string(g);
    return {"Group" + n, {"Operators of line " + n, "4294901760", "1", "", "", "true", "60", "0", "", "", "0"}};
}

Record MakeUser(int g, int u) {
    const std::string n = std::to_string(g * kUsersPerGroup + u);
    return {"Utente" + n,
            {"pw" + n,
             "1234",
             "User " + n + " & co <line " + std::to_string(g) + ">",
             "0",
             "4294967295",
             "4294967295",
             "",
             "",
             "",
             "39",
             "02",
             "5550" + n,
             "",
             "",
             "",
             "",
             "utente" + n + "@example.com",
             "false",
             "false",
             "",
             "",
             "true",
             "60",
             "2024-05-17T09:03:21Z",
             "false",
             "",
             "",
             "true",
             "0"}};
}

// Precomputed UTF-16 records so the builders measure building only.
struct Records16 {
    std::vector<std::u16string> groupNames;
    // The first index is the group, the second the attribute, matching groupAttributes.
    std::vector<std::vector<std::u16string>> groupValues;
    // Users lie in one flat list across the groups: user u of group g is at g * kUsersPerGroup +
    // u. The writers rely on this and step through it with a single running index.
    std::vector<std::u16string> userNames;
    std::vector<std::vector<std::u16string>> userValues;
    std::vector<std::u16string> groupAttributes;
    std::vector<std::u16string> userAttributes;
};

// Builds the records for a size on the first request and returns the same object afterwards. The
// benchmark functions are entered several times while the library settles on an iteration count,
// and they would otherwise rebuild up to 100,000 users each time. The entries live until the
// program ends, so views into them stay valid.
const Records16& Records(int users) {
    // Each entry is allocated on its own because callers keep references to it: when a later size
    // makes the vector grow, only the pointers move, not the records.
    static std::vector<std::unique_ptr<std::pair<int, Records16>>> cache;
    for (const auto& entry : cache) {
        if (entry->first == users) return entry->second;
    }
    auto entry = std::make_unique<std::pair<int, Records16>>();
    entry->first = users;
    Records16& r = entry->second;
    for (const char* a : kGroupAttributes) r.groupAttributes.push_back(ToU16(a));
    for (const char* a : kUserAttributes) r.userAttributes.push_back(ToU16(a));
    for (int g = 0; g < users / kUsersPerGroup; ++g) {
        const Record group = MakeGroup(g);
        r.groupNames.push_back(ToU16(group.name));
        r.groupValues.emplace_back();
        for (const std::string& v : group.values) r.groupValues.back().push_back(ToU16(v));
        for (int u = 0; u < kUsersPerGroup; ++u) {
            const Record user = MakeUser(g, u);
            r.userNames.push_back(ToU16(user.name));
            r.userValues.emplace_back();
            for (const std::string& v : user.values) r.userValues.back().push_back(ToU16(v));
        }
    }
    cache.push_back(std::move(entry));
    return cache.back()->second;
}

// The writer of the users file: AddElement, EnterElement, SetAttribute, LeaveElement.
void WriteUsers(CXmlDoc& doc, const Records16& r) {
    doc.AddElement(u"UserAndGroupSettings");
    doc.EnterElement();
    doc.AddElement(u"UserGroupsList");
    doc.EnterElement();
    // Not reset per group, because the user lists in Records16 are flat.
    size_t user = 0;
    for (size_t g = 0; g < r.groupNames.size(); ++g) {
        doc.AddElement(u"UserGroup");
        doc.EnterElement();
        // SetAttribute applies to the element added last, so the attributes must follow this call
        // directly; they land on Name and not on UserGroup. Name is never entered, hence it needs
        // no LeaveElement.
        doc.AddElement(u"Name", r.groupNames[g]);
        for (size_t a = 0; a < r.groupAttributes.size(); ++a)
            doc.SetAttribute(r.groupAttributes[a], r.groupValues[g][a]);
        doc.AddElement(u"UsersList");
        doc.EnterElement();
        for (int u = 0; u < kUsersPerGroup; ++u, ++user) {
            doc.AddElement(u"User");
            doc.EnterElement();
            doc.AddElement(u"Name", r.userNames[user]);
            for (size_t a = 0; a < r.userAttributes.size(); ++a) {
                doc.SetAttribute(r.userAttributes[a], r.userValues[user][a]);
            }
            // Goes back from inside User to the level of UsersList, so that the next User becomes
            // a sibling and not a child. Each EnterElement in this function has one such partner.
            doc.LeaveElement();
        }
        doc.LeaveElement();
        doc.LeaveElement();
    }
    doc.LeaveElement();
    doc.LeaveElement();
}

// The same document as text, built by plain concatenation (not by the engine).
std::u16string UsersText(int users) {
    const Records16& r = Records(users);
    std::u16string s;
    // Appends one Name line with its attributes, for groups and users alike. Quotes are escaped in
    // the attribute values only, as the element text is not enclosed in them.
    auto name = [&](const std::u16string& text, const std::vector<std::u16string>& attributes,
                    const std::vector<std::u16string>& values) {
        s += u"<Name";
        for (size_t a = 0; a < attributes.size(); ++a) {
            s += u' ';
            s += attributes[a];
            s += u"=\"";
            s += CXmlDoc::EscapeText(values[a], CXmlDoc::kEscapeQuotes);
            s += u'"';
        }
        s += u'>';
        s += CXmlDoc::EscapeText(text);
        s += u"</Name>\r\n";
    };
    // Line ends and tag layout have to match the engine's output unit for unit, since BigText
    // compares the two texts for equality. A change in how CXmlDoc lays out new elements has to be
    // repeated here.
    s += u"<UserAndGroupSettings>\r\n<UserGroupsList>\r\n";
    size_t user = 0;
    for (size_t g = 0; g < r.groupNames.size(); ++g) {
        s += u"<UserGroup>\r\n";
        name(r.groupNames[g], r.groupAttributes, r.groupValues[g]);
        s += u"<UsersList>\r\n";
        for (int u = 0; u < kUsersPerGroup; ++u, ++user) {
            s += u"<User>\r\n";
            name(r.userNames[user], r.userAttributes, r.userValues[user]);
            s += u"</User>\r\n";
        }
        s += u"</UsersList>\r\n</UserGroup>\r\n";
    }
    s += u"</UserGroupsList>\r\n</UserAndGroupSettings>\r\n";
    return s;
}

constexpr int kBigUsers = 100000;

// Builds the text shared by the parse benchmarks once, on the first call, which each of them makes
// before its timed loop.
const std::u16string& BigText() {
    static const std::u16string text = [] {
        std::u16string t = UsersText(kBigUsers);
        // The text must be what the engine's writer produces.
        CXmlDoc small;
        // 1,000 users (10 groups) are enough for the comparison: the same loops produce the large
        // text, only with more rounds. A mismatch ends the whole run, because the parsers would
        // then be measured on a document that the editor does not write.
        WriteUsers(small, Records(1000));
        if (small.GetDocument() != UsersText(1000)) {
            std::fprintf(stderr, "generated text differs from the writer's output\n");
            std::abort();
        }
        return t;
    }();
    return text;
}

// Takes the length in UTF-16 units and reports bytes, two per unit, so that all parse benchmarks
// show a throughput on the same scale.
void SetBytes(benchmark::State& state, size_t units) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(units * sizeof(char16_t)));
}

// ---- Parse ----

void BM_Parse_CXmlDoc(benchmark::State& state) {
    const std::u16string& text = BigText();
    CXmlDoc doc;
    // The text is handed over before the loop, so the rounds time only the repeated parse of text
    // the document already holds. Copying it is part of BM_Parse_CXmlDoc_NewDocument.
    if (!doc.SetDocument(text)) state.SkipWithError("not well-formed");
    for (auto _ : state) {
        benchmark::DoNotOptimize(doc.ParseDocument());
    }
    SetBytes(state, text.size());
    // Record 0 is not counted as an element; BM_ReadUserAttributes starts at 1 for the same
    // reason. The text itself has 2 outer elements, 3 per group and 2 per user: 2 + 3,000 +
    // 200,000 = 203,002.
    const double elements = doc.GetRecordCount() - 1;
    state.counters["elements"] = elements;
    state.counters["index_bytes_per_element"] = double(doc.GetIndexBytes()) / elements;
    state.counters["records_bytes_per_element"] = double(sizeof(XmlElementRecord));
}
// One round parses the whole document of 100,000 users, so two seconds are asked for to average
// over more rounds.
BENCHMARK(BM_Parse_CXmlDoc)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same parse with the tokenizer's plain scans instead of the widest ones this processor has.
void BM_Parse_CXmlDoc_PlainScans(benchmark::State& state) {
    // The scan path is a setting of the whole process, so it is remembered here and put back at
    // the end. Without that, the benchmarks that run later would use the plain scans too.
    const XmlScanPath widest = CXmlScan::Path();
    CXmlScan::SetPath(XmlScanPath::Scalar);
    BM_Parse_CXmlDoc(state);
    CXmlScan::SetPath(widest);
}
BENCHMARK(BM_Parse_CXmlDoc_PlainScans)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A new document each time: the text is copied in and the index allocated afresh.
void BM_Parse_CXmlDoc_NewDocument(benchmark::State& state) {
    const std::u16string& text = BigText();
    for (auto _ : state) {
        CXmlDoc doc;
        // The document is destroyed at the end of each round, so releasing the text and index is
        // timed as well.
        benchmark::DoNotOptimize(doc.SetDocument(text));
    }
    SetBytes(state, text.size());
}
BENCHMARK(BM_Parse_CXmlDoc_NewDocument)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The quick read of the users' start tags, on a document of 1,000 users that stays in the cache: the
// cost of the read itself, apart from waiting for text from memory.
void BM_ReadUserAttributes(benchmark::State& state) {
    CXmlDoc doc;
    if (!doc.SetDocument(UsersText(1000))) state.SkipWithError("not well-formed");
    const Records16& r = Records(1000);
    // These are views into the cached records, which outlive the benchmark.
    const std::vector<std::u16string_view> names(r.userAttributes.begin(), r.userAttributes.end());
    std::vector<uint32_t> tags;  // the users' Name elements
    for (uint32_t k = 1; k < doc.GetRecordCount(); ++k)
        if (doc.GetTagName(k) == u"Name" && doc.GetTagName(doc.GetElementRecord(k)->Parent()) == u"User")
            tags.push_back(k);
    // One slot per name, reused for each tag: a read overwrites the values of the one before.
    std::vector<std::u16string_view> values(names.size());
    for (auto _ : state) {
        for (uint32_t tag : tags) {
            uint64_t escaped = 0;
            if (!doc.ReadAttributesInOrder(tag, names, values.data(), escaped)) state.SkipWithError("not read");
            benchmark::DoNotOptimize(values.data());
        }
    }
    // An item is one start tag with its 29 attributes. The filter on the parent has left out the
    // 10 Name elements of the groups, so a round reads 1,000 tags.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(tags.size()));
}
BENCHMARK(BM_ReadUserAttributes)->Unit(benchmark::kMicrosecond);

// Hostile structure, cost per unit against BM_Parse_CXmlDoc: 0: 40,000 start tags then 40,000 end
// tags that match none of them; 1: 40,000 nested elements, each ended; 2: 40,000 nested elements that
// an end tag of the outermost closes as not ended.
void BM_Parse_Adversarial(benchmark::State& state) {
    // Large enough to expose quadratic work: if each of 40,000 unmatched end tags were compared
    // with all 40,000 open elements, that would be 1.6 billion comparisons.
    constexpr int kCount = 40000;
    std::u16string text = u"<r>";
    for (int i = 0; i < kCount; ++i) text += u"<b>";
    // Case 2 appends nothing in the second loop, so the closing r follows directly on 40,000 open
    // elements.
    const std::u16string_view end = state.range(0) == 0 ? u"</x>" : state.range(0) == 1 ? u"</b>" : u"";
    for (int i = 0; i < kCount; ++i) text += end;
    text += u"</r>";
    CXmlDoc doc;
    // The result is not checked, because cases 0 and 2 are not well-formed by design.
    doc.SetDocument(text);
    for (auto _ : state) {
        benchmark::DoNotOptimize(doc.ParseDocument());
    }
    SetBytes(state, text.size());
    state.counters["elements"] = doc.GetRecordCount() - 1;
}
BENCHMARK(BM_Parse_Adversarial)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Passes its own state on, and BM_Parse_Adversarial reads the case from it, so this registration
// needs the same three arguments. The scan path is restored as in BM_Parse_CXmlDoc_PlainScans.
void BM_Parse_Adversarial_PlainScans(benchmark::State& state) {
    const XmlScanPath widest = CXmlScan::Path();
    CXmlScan::SetPath(XmlScanPath::Scalar);
    BM_Parse_Adversarial(state);
    CXmlScan::SetPath(widest);
}
BENCHMARK(BM_Parse_Adversarial_PlainScans)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Parse_RapidXml(benchmark::State& state) {
    std::u16string text = BigText();  // RapidXML wants a writable zero-terminated buffer
    for (auto _ : state) {
        // Created on the heap because the document object contains RapidXML's first memory pool,
        // 64 KB by default. Its creation and release fall within the timed round.
        auto doc = std::make_unique<rapidxml::xml_document<char16_t>>();
        // The non-destructive mode leaves the buffer as it is, so each round sees the same text.
        // The default mode writes terminators and expanded entities into it, and the second round
        // would parse a damaged document. In return, entities stay untranslated here.
        doc->parse<rapidxml::parse_non_destructive>(text.data());
        benchmark::DoNotOptimize(doc->first_node());
    }
    SetBytes(state, text.size());
}
BENCHMARK(BM_Parse_RapidXml)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// RapidXML with its pool served from an arena that is touched once beforehand: its parse without
// the cost of fresh memory, the most favourable setting for it.
struct WarmArena {
    std::vector<char> memory;
    // Offset of the first free byte; setting it to 0 gives back all blocks at once.
    size_t used = 0;
};
// Global because RapidXML takes plain function pointers as allocator, without a context argument
// through which the arena could be passed.
WarmArena g_arena;

void* ArenaAllocate(std::size_t size) {
    // Rounds up to a multiple of 64, so that each block starts at such an offset: 100 becomes 163
    // & ~63 = 128, and 64 stays 64.
    size = (size + 63) & ~size_t(63);
    if (g_arena.used + size > g_arena.memory.size()) return std::malloc(size);  // never freed; not reached
    void* block = g_arena.memory.data() + g_arena.used;
    g_arena.used += size;
    return block;
}

// Does nothing on purpose: blocks are not released singly, the next round takes the whole arena
// back through used = 0.
void ArenaFree(void*) {}

// Counts the node itself and everything below it, including the data nodes that RapidXML makes for
// element text. It recurses once per level, which suits the shallow users document but not the
// nesting of BM_Parse_Adversarial.
size_t CountNodes(rapidxml::xml_node<char16_t>* node) {
    size_t count = 1;
    for (auto* child = node->first_node(); child != nullptr; child = child->next_sibling()) count += CountNodes(child);
    return count;
}

void BM_Parse_RapidXml_WarmArena(benchmark::State& state) {
    std::u16string text = BigText();
    {
        // Size the arena from one parse: every node and attribute, twice over, plus room for strings.
        rapidxml::xml_document<char16_t> probe;
        probe.parse<rapidxml::parse_non_destructive>(text.data());
        // Reserves 30 attributes for every node, although only the Name elements have any, 11 or
        // 29 of them.
        const size_t total = CountNodes(&probe) *
                             (sizeof(rapidxml::xml_node<char16_t>) + sizeof(rapidxml::xml_attribute<char16_t>) * 30);
        // Writing each byte makes the system supply the pages now, before the timing starts. The
        // extra 64 << 20 bytes are 64 MB.
        g_arena.memory.assign(total + (size_t(64) << 20), 1);  // written once: warm
    }
    for (auto _ : state) {
        // Valid only at this point, when the document of the previous round is gone; its nodes lay
        // in the arena.
        g_arena.used = 0;
        auto doc = std::make_unique<rapidxml::xml_document<char16_t>>();
        // Must come before the parse: RapidXML accepts an allocator only while nothing has been
        // allocated from the pool.
        doc->set_allocator(ArenaAllocate, ArenaFree);
        doc->parse<rapidxml::parse_non_destructive>(text.data());
        benchmark::DoNotOptimize(doc->first_node());
    }
    SetBytes(state, text.size());
    // clear() alone would keep the capacity, and the benchmarks that follow would run with the
    // arena still occupying memory.
    g_arena.memory.clear();
    g_arena.memory.shrink_to_fit();
}
BENCHMARK(BM_Parse_RapidXml_WarmArena)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Parse_Pugixml(benchmark::State& state) {
    const std::u16string& text = BigText();
    for (auto _ : state) {
        pugi::xml_document doc;
        // The size is in bytes, not units. pugixml leaves the const buffer alone and converts the
        // UTF-16 to its own 8-bit text first, so conversion and entity translation are part of its
        // time. Naming the encoding spares it the detection and assumes a little-endian machine.
        const pugi::xml_parse_result result =
            doc.load_buffer(text.data(), text.size() * sizeof(char16_t), pugi::parse_default, pugi::encoding_utf16_le);
        if (!result) state.SkipWithError("pugixml failed");
        benchmark::DoNotOptimize(doc.first_child());
    }
    SetBytes(state, text.size());
}
BENCHMARK(BM_Parse_Pugixml)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The floor of any one-pass parser: one look at every unit.
void BM_Floor_CountLessThan(benchmark::State& state) {
    const std::u16string& text = BigText();
    for (auto _ : state) {
        size_t count = 0;
        // Adds the comparison's result, 0 or 1, so the loop has no branch that depends on the
        // text.
        for (const char16_t c : text) count += c == u'<';
        benchmark::DoNotOptimize(count);
    }
    SetBytes(state, text.size());
}
BENCHMARK(BM_Floor_CountLessThan)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// ---- Build ----

void BM_Build_CXmlDoc(benchmark::State& state) {
    // Fetched before the loop, so that making the records is not timed, not even on the first
    // request for this size.
    const Records16& records = Records(int(state.range(0)));
    size_t length = 0;
    for (auto _ : state) {
        CXmlDoc doc;
        WriteUsers(doc, records);
        length = doc.GetDocument().size();
        benchmark::DoNotOptimize(doc.GetDocument().data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));  // users
    // The inverted rate is the time per user in seconds, which the console shows with a unit
    // prefix: 1,000 users in 2 ms a round come out as 2u, that is 2,000 ns.
    state.counters["ns_per_user"] = benchmark::Counter(
        double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["text_units"] = double(length);
}
BENCHMARK(BM_Build_CXmlDoc)->Arg(1000)->Arg(10000)->Arg(kBigUsers)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// pugixml building the same DOM and saving it to memory as UTF-16, one element per line.
struct StringWriter : pugi::xml_writer {
    std::string data;
    // pugixml delivers the output in pieces, so each call appends; the caller empties the string
    // before the next save.
    void write(const void* bytes, size_t size) override { data.append(static_cast<const char*>(bytes), size); }
};

void BM_Build_Pugixml(benchmark::State& state) {
    const int users = int(state.range(0));
    // Uses the 8-bit records directly instead of Records16, since pugixml's interface here takes
    // char strings. They are made before the loop, as for the engine.
    std::vector<Record> groups;
    std::vector<Record> userRecords;
    for (int g = 0; g < users / kUsersPerGroup; ++g) {
        groups.push_back(MakeGroup(g));
        for (int u = 0; u < kUsersPerGroup; ++u) userRecords.push_back(MakeUser(g, u));
    }
    size_t bytes = 0;
    StringWriter out;  // kept, so the output buffer is warm after the first round
    for (auto _ : state) {
        // Keeps the capacity, so later rounds write into memory that is already there.
        out.data.clear();
        pugi::xml_document doc;
        pugi::xml_node lists = doc.append_child("UserAndGroupSettings").append_child("UserGroupsList");
        size_t user = 0;
        for (const Record& group : groups) {
            pugi::xml_node g = lists.append_child("UserGroup");
            pugi::xml_node name = g.append_child("Name");
            name.text().set(group.name.c_str());
            for (size_t a = 0; a < group.values.size(); ++a) {
                name.append_attribute(kGroupAttributes[a]).set_value(group.values[a].c_str());
            }
            pugi::xml_node list = g.append_child("UsersList");
            for (int u = 0; u < kUsersPerGroup; ++u, ++user) {
                const Record& r = userRecords[user];
                pugi::xml_node n = list.append_child("User").append_child("Name");
                n.text().set(r.name.c_str());
                for (size_t a = 0; a < r.values.size(); ++a) {
                    n.append_attribute(kUserAttributes[a]).set_value(r.values[a].c_str());
                }
            }
        }
        // Converts to UTF-16 while saving, so that both builders end with the same kind of text
        // and the conversion counts towards pugixml's time.
        doc.save(out, "", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf16_le);
        bytes = out.data.size();
        benchmark::DoNotOptimize(out.data.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * users);
    state.counters["ns_per_user"] =
        benchmark::Counter(double(users), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // Halved because the writer counts bytes and BM_Build_CXmlDoc reports units of two bytes. The
    // two totals need not agree, as pugixml ends its lines with a line feed alone.
    state.counters["text_units"] = double(bytes / 2);
}
BENCHMARK(BM_Build_Pugixml)->Arg(1000)->Arg(kBigUsers)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace editusr

BENCHMARK_MAIN();
