/*
 * Exercises reading and writing of the users document: fixtures and generated texts are opened
 * through CXmlArchive, read into a CUserList and a CUserGroupList, and compared record by record.
 * Expected values are either spelled out or taken from a plain Read, which serves as the reference
 * for OpenReadingUsers and for other spellings of the same tags. Writer tests go the opposite way,
 * from filled lists through WriteUsersDocument to text that is parsed and read again. An archive
 * has to be opened or parsed successfully before Read can give records, and lists may already hold
 * users when a read starts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Text.h"
#include "usersfile/UsersDocument.h"

namespace editusr {
namespace {

// EDITUSR_TEST_DATA is a narrow string from the build, so the path is joined as UTF-8 and
// converted once, since OpenArchive is given UTF-16.
std::u16string Fixture(const std::string& name) {
    return Utf8ToUtf16(std::string(EDITUSR_TEST_DATA) + "/usersfile/" + name);
}

// Copies each key into its own string, in enumeration order, so that comparing the vectors checks
// the order as well as the set of names.
std::vector<std::u16string> UserKeys(const CUserList& users) {
    std::vector<std::u16string> keys;
    users.ForEach([&](std::u16string_view key, const CUser&) { keys.emplace_back(key); });
    return keys;
}

// One archive is opened once and read twice, first for users and then for groups; neither read may
// disturb the other.
TEST(UsersDocument, ReadersTakeTheFirstOccurrenceAndFillDefaults) {
    CXmlArchive archive(CXmlArchive::kReadFile);
    ASSERT_TRUE(archive.OpenArchive(Fixture("readers.rtusers"), false));
    CUserList users;
    CUserGroupList groups;
    ASSERT_TRUE(Read(users, archive));
    ASSERT_TRUE(Read(groups, archive));

    // Three groups remain: Operators, operators and Late. The repeated Operators and the group
    // with the empty name add no entry.
    EXPECT_EQ(groups.GetCount(), 3u);
    CUserGroup operators = groups.GetGroup(u"Operators");
    EXPECT_EQ(operators.GetDescription(), u"first");
    EXPECT_EQ(operators.GetDefLevel(), u"3");
    EXPECT_EQ(operators.GetWebClientAutoLoggoff(), u"0");
    EXPECT_TRUE(groups.Exists(u"operators")) << "names differing in case are two groups";
    EXPECT_TRUE(groups.Exists(u"Late"));

    EXPECT_EQ(UserKeys(users), (std::vector<std::u16string>{u"anna", u"bob", u"carl", u"dup", u"eric"}));
    struct Expected {
        std::u16string name, group, password, cannotChange, webClient;
    };
    // Where the document gives no usable value, "true" and "0" are filled in, while bob's "false"
    // and "15" are kept as given. The password has no such default: carl and eric read back with
    // an empty one.
    const Expected expected[] = {
        {u"anna", u"Operators", u"a1", u"true", u"0"},
        {u"bob", u"Operators", u"b1", u"false", u"15"},  // from the second UserGroup of the same name
        {u"carl", u"Operators", u"", u"true", u"0"},     // its group has an empty name: the one before
        {u"dup", u"Operators", u"dup-first", u"true", u"0"},
        {u"eric", u"Late", u"", u"true", u"0"},  // the UsersList before Name is not read: no dora
    };
    for (const Expected& e : expected) {
        CUser user = users.GetUser(e.name);
        EXPECT_EQ(user.GetGroupName(), e.group) << Utf16ToUtf8(e.name);
        EXPECT_EQ(user.GetPassword(), e.password) << Utf16ToUtf8(e.name);
        EXPECT_EQ(user.GetCannotChangePassword(), e.cannotChange) << Utf16ToUtf8(e.name);
        EXPECT_EQ(user.GetWebClientAutoLoggoff(), e.webClient) << Utf16ToUtf8(e.name);
    }
}

// Every user (group) with every field, in enumeration order.
template <class Collection>
std::vector<std::vector<std::u16string>> AllRecords(const Collection& records) {
    // Each inner vector starts with the key, followed by the fields in the order of Fields(), so
    // element [i][0] is a name; the reload checks pick their user that way.
    std::vector<std::vector<std::u16string>> all;
    records.ForEach([&](std::u16string_view key, const auto& record) {
        std::vector<std::u16string> fields{std::u16string(key)};
        // decltype(record) is a const reference, and a reference type cannot be used to name the
        // static Fields(); decay_t strips it to the plain record type. This lets one template
        // serve users and groups.
        for (const auto& info : std::decay_t<decltype(record)>::Fields()) fields.emplace_back(record.Get(info.field));
        all.push_back(std::move(fields));
    });
    return all;
}
std::vector<std::vector<std::u16string>> AllUsers(const CUserList& users) {
    return AllRecords(users);
}

// The first occurrence of a name wins however far apart the two are, a nameless group's users join the
// group before, and a reload into a list that holds some of the users keeps those.
TEST(UsersDocument, ReadKeepsTheFirstOccurrenceAndTheUsersAlreadyThere) {
    // Names repeat across far-apart groups and differ in case; every seventh group has no name.
    std::u16string text = u"<UserAndGroupSettings><UserGroupsList>";
    // Group 0 has a name, so the first nameless group, number 3, has a group before it to join;
    // the next nameless ones are 10, 17 and so on.
    for (int g = 0; g < 60; ++g) {
        text += u"<UserGroup><Name Description=\"d\">" + (g % 7 == 3 ? std::u16string() : u"G" + DecimalText(g)) +
                u"</Name><UsersList>";
        for (int u = 0; u < 25; ++u) {
            // 7 and 400 share no factor, so 400 users in a row get 400 different numbers, and a
            // number returns 16 groups later. The password carries the group number and so tells
            // which occurrence was taken.
            const int n = (g * 25 + u) * 7 % 400;
            text += u"<User><Name Password=\"p" + DecimalText(g) + u"\" Level=\"" + DecimalText(u) + u"\">" +
                    (n % 3 == 0 ? u"User" : u"user") + DecimalText(n) + u"</Name></User>";
        }
        text += u"</UsersList></UserGroup>";
    }
    text += u"</UserGroupsList></UserAndGroupSettings>";

    CXmlArchive generated(CXmlArchive::kParsedText);
    ASSERT_TRUE(generated.ParseText(text));
    CXmlArchive fixture(CXmlArchive::kReadFile);
    ASSERT_TRUE(fixture.OpenArchive(Fixture("readers.rtusers"), false));
    // The list holds pointers so that both archives are used in place, the large generated
    // document and the small fixture going through the same checks.
    for (CXmlArchive* archive : {&generated, &fixture}) {
        CUserList all;
        ASSERT_TRUE(Read(all, *archive));
        // The next step takes the second record, at index 1, so at least two users must have been
        // read.
        ASSERT_GT(all.GetCount(), 1u);
        // A reload into a list that holds some of the users keeps those.
        CUserList kept;
        // The second user rather than the first is changed, so the user already present falls
        // inside the sequence being loaded. For the fixture this is bob.
        CUser changed = all.GetUser(AllUsers(all)[1][0]);
        changed.SetPassword(u"changed");
        kept.SetUser(changed);
        ASSERT_TRUE(Read(kept, *archive));
        // The changed user is also in the document, so its name must not be counted twice, and the
        // new password shows that the reload did not overwrite the record.
        EXPECT_EQ(kept.GetCount(), all.GetCount());
        EXPECT_EQ(kept.GetUser(changed.GetName()).GetPassword(), u"changed");
    }
    CUserList users;
    ASSERT_TRUE(Read(users, generated));
    // Number 7 comes from position 1, group 0, and again from position 401, group 16; "p16" here
    // would mean that the later one had won.
    EXPECT_EQ(users.GetUser(u"user7").GetPassword(), u"p0") << "the first occurrence wins";
    // Position 76 gives 76 * 7 % 400 = 132 and lies in group 3 (3 * 25 + 1). That group has no
    // name, so its users belong to G2.
    EXPECT_EQ(users.GetUser(u"User132").GetGroupName(), u"G2") << "a nameless group's users join the group before";
}

// A users document of `groups` groups of `perGroup` users: names repeat across far-apart groups and
// differ in case, and every seventh group has no name.
std::u16string ManyGroups(int groups, int perGroup) {
    std::u16string text = u"<UserAndGroupSettings><UserGroupsList>";
    for (int g = 0; g < groups; ++g) {
        text += u"<UserGroup><Name Description=\"d\">" + (g % 7 == 3 ? std::u16string() : u"G" + DecimalText(g)) +
                u"</Name><UsersList>";
        for (int u = 0; u < perGroup; ++u) {
            // The modulus gives about a quarter as many names as users, and the added 1 keeps it
            // above zero for tiny documents. With 400 groups of 30 it is 3001, so a name returns
            // 3001 users, or about 100 groups, later; with 3 groups of 2 it is 2, leaving only
            // User0 and user1.
            const int n = (g * perGroup + u) * 7 % (groups * perGroup / 4 + 1);
            text += u"<User><Name Password=\"p" + DecimalText(g) + u"\" Level=\"" + DecimalText(u) + u"\">" +
                    (n % 3 == 0 ? u"User" : u"user") + DecimalText(n) + u"</Name></User>";
        }
        text += u"</UsersList></UserGroup>";
    }
    return text + u"</UserGroupsList></UserAndGroupSettings>";
}

// The users are read while the document is parsed, then on two threads; whatever the document, the
// result must be what Read gives after the parse, and so must what the read returns; the groups are
// read meanwhile.
TEST(UsersDocument, ReadingAlongTheParseGivesWhatReadGives) {
    // An opening fragment only: each case appends the name and the closing tags.
    const std::u16string user = u"<User><Name Password=\"x\">";
    const std::u16string many = ManyGroups(400, 30);
    struct Case {
        const char* what;
        std::u16string text;
        bool readAlong;  // the groups seen during the parse are the ones Read takes
    };
    // The cases state just whether reading along applies; the expected records come from Read on
    // the same text. Groups lists nested in Other or inside a UserGroup are there to tempt a
    // reader that matches tag names without their depth. Cutting three characters leaves
    // "</UserAndGroupSettin", so that error appears only after all the groups have gone by, while
    // the stray end tag stops the parse in the middle.
    const Case cases[] = {
        {"many groups", many, true},
        {"a few", ManyGroups(3, 2), true},
        {"a first groups list that is empty",
         u"<UserAndGroupSettings><UserGroupsList/><UserGroupsList><UserGroup><Name>G</Name><UsersList>" + user +
             u"a</Name></User></UsersList></UserGroup></UserGroupsList></UserAndGroupSettings>",
         false},
        {"a second groups list",
         u"<UserAndGroupSettings><UserGroupsList><UserGroup><Name>G</Name><UsersList>" + user +
             u"a</Name></User></UsersList></UserGroup></UserGroupsList><UserGroupsList><UserGroup><Name>H</Name>"
             u"<UsersList>" +
             user + u"b</Name></User></UsersList></UserGroup></UserGroupsList></UserAndGroupSettings>",
         true},
        {"other elements and empty groups among the groups",
         u"<UserAndGroupSettings><Other><UserGroupsList><UserGroup><Name>X</Name><UsersList>" + user +
             u"x</Name></User></UsersList></UserGroup></UserGroupsList></Other><UserGroupsList><UserGroup/><Note/>"
             u"<UserGroup><UsersList>" +
             user + u"first</Name></User></UsersList><Name>G</Name><UsersList>" + user +
             u"b</Name></User></UsersList></UserGroup><UserGroup><UserGroupsList><UserGroup><Name>N</Name><UsersList>" +
             user +
             u"n</Name></User></UsersList></UserGroup></UserGroupsList></UserGroup></UserGroupsList>"
             u"</UserAndGroupSettings>",
         true},
        {"no groups list", u"<UserAndGroupSettings><Other/></UserAndGroupSettings>", false},
        {"another root",
         u"<Settings><UserGroupsList><UserGroup><Name>G</Name><UsersList>" + user +
             u"a</Name></User></UsersList></UserGroup></UserGroupsList></Settings>",
         false},
        {"not well-formed at the end", many.substr(0, many.size() - 3), false},
        {"not well-formed half-way", many.substr(0, many.size() / 2) + u"</Stray>" + many.substr(many.size() / 2),
         false},
        {"empty", u"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CXmlArchive parsed(CXmlArchive::kParsedText);
        const bool wellFormed = parsed.ParseText(c.text);
        CUserList expected;
        CUserGroupList expectedGroups;
        // The && chain leaves both expected lists empty when the text does not parse. The
        // comparison below then also demands that records gathered before the error do not reach
        // the caller's lists.
        const bool expectedRead = wellFormed && Read(expected, parsed) && Read(expectedGroups, parsed);

        CXmlArchive archive(CXmlArchive::kParsedText);
        CUserList users;
        CUserGroupList groups;
        // The opening is passed in as a callable because the users are read while it runs; the
        // same function thus covers parsed text here and a file further down.
        const UsersOpened opened = OpenReadingUsers(
            archive, [&] { return archive.ParseText(c.text); }, users, groups);
        EXPECT_EQ(opened.opened, wellFormed);
        EXPECT_EQ(opened.read, expectedRead);
        // The lists must match in either case; this flag alone tells whether the result came from
        // reading along, so a silent fall back to the plain read would show here.
        EXPECT_EQ(opened.readAlong, c.readAlong);
        EXPECT_EQ(AllUsers(users), AllUsers(expected));
        EXPECT_EQ(AllRecords(groups), AllRecords(expectedGroups));

        // Users already there stay.
        if (expected.GetCount() == 0) continue;
        CUserList kept;
        // The last user is taken, so the one already present is met at the end of the enumeration
        // rather than at its start.
        CUser changed = expected.GetUser(AllUsers(expected).back()[0]);
        changed.SetPassword(u"changed");
        kept.SetUser(changed);
        // A fresh archive is needed because the reading happens during the parse, so the text has
        // to be parsed again.
        CXmlArchive again(CXmlArchive::kParsedText);
        CUserGroupList groupsAgain;
        ASSERT_TRUE(OpenReadingUsers(
                        again, [&] { return again.ParseText(c.text); }, kept, groupsAgain)
                        .read);
        EXPECT_EQ(kept.GetCount(), expected.GetCount());
        EXPECT_EQ(kept.GetUser(changed.GetName()).GetPassword(), u"changed");
    }

    // A file, and an open that reads nothing.
    CXmlArchive file(CXmlArchive::kReadFile);
    CUserList fromFile, expected;
    CUserGroupList groups;
    const UsersOpened opened = OpenReadingUsers(
        file, [&] { return file.OpenArchive(Fixture("readers.rtusers"), false); }, fromFile, groups);
    EXPECT_TRUE(opened.opened && opened.read && opened.readAlong);
    // The archive stays usable after reading along: a plain Read on the same opened file supplies
    // the expected users.
    ASSERT_TRUE(Read(expected, file));
    EXPECT_EQ(AllUsers(fromFile), AllUsers(expected));
    EXPECT_EQ(UserKeys(fromFile), (std::vector<std::u16string>{u"anna", u"bob", u"carl", u"dup", u"eric"}));
    CXmlArchive missing(CXmlArchive::kReadFile);
    CUserList nothing;
    CUserGroupList noGroups;
    const UsersOpened none = OpenReadingUsers(
        missing, [&] { return missing.OpenArchive(Fixture("no-such.rtusers"), false); }, nothing, noGroups);
    EXPECT_FALSE(none.opened || none.read || none.readAlong);
    // The counts are unsigned, so a sum of zero means that both lists are empty.
    EXPECT_EQ(nothing.GetCount() + noGroups.GetCount(), 0u);
}

TEST(UsersDocument, DocumentsWithoutListOrRoot) {
    struct Case {
        std::string file;
        bool valid;
    };
    // Both files open successfully; the difference shows only in Read. A missing groups list is a
    // valid document with no records, while the file without the expected root makes Read return
    // false.
    for (const Case& c : {Case{"no-list.rtusers", true}, Case{"no-root.rtusers", false}}) {
        CXmlArchive archive(CXmlArchive::kReadFile);
        ASSERT_TRUE(archive.OpenArchive(Fixture(c.file), false));
        CUserList users;
        CUserGroupList groups;
        EXPECT_EQ(Read(users, archive), c.valid) << c.file;
        EXPECT_EQ(Read(groups, archive), c.valid) << c.file;
        EXPECT_EQ(users.GetCount() + groups.GetCount(), 0u);
    }
}

// Gives each field a text of its own, made of the field's name and the user's, so that two swapped
// fields cannot compare equal. The tail adds the characters XML must escape and letters outside
// ASCII.
CUser FullUser(const std::u16string& name, const std::u16string& group) {
    CUser user;
    for (const auto& info : CUser::Fields())
        user.Set(info.field, std::u16string(info.name) + u" of " + name + u" <&>\"' ü 日");
    // Name and group are set after the loop, which would otherwise overwrite them with its filler
    // text.
    user.SetName(name);
    user.SetGroupName(group);
    return user;
}

TEST(UsersDocument, WriterGroupsUsersIgnoringCaseAndRoundTripsEveryField) {
    CUserGroupList groups;
    for (const char16_t* name : {u"Op", u"Maint"}) {
        CUserGroup group;
        for (const auto& info : CUserGroup::Fields()) group.Set(info.field, std::u16string(info.name) + u" & more");
        group.SetName(name);
        groups.SetGroup(group);
    }
    CUserList users;
    // The users' group names differ in case from Op and Maint, so they are written only if the
    // writer ignores case; orphan matches neither.
    users.SetUser(FullUser(u"anna", u"op"));
    users.SetUser(FullUser(u"bob", u"MAINT"));
    users.SetUser(FullUser(u"orphan", u"Nobody"));

    CXmlArchive out(CXmlArchive::kWritePlain);
    ASSERT_TRUE(WriteUsersDocument(out, groups, users));
    const std::u16string written(out.GetDocument());
    EXPECT_EQ(written.find(u"orphan"), std::u16string::npos) << "a user of no group is not written";
    // rfind with position 0 can match only at the start, which makes this a prefix check of the
    // layout, CRLF line ends included.
    EXPECT_EQ(written.rfind(u"<UserAndGroupSettings>\r\n<UserGroupsList>\r\n<UserGroup>\r\n<Name Description=", 0), 0u);

    CXmlArchive in(CXmlArchive::kParsedText);
    ASSERT_TRUE(in.ParseText(written));
    CUserList readUsers;
    CUserGroupList readGroups;
    ASSERT_TRUE(Read(readUsers, in));
    ASSERT_TRUE(Read(readGroups, in));
    EXPECT_EQ(readUsers.GetCount(), 2u);
    for (const char16_t* name : {u"anna", u"bob"}) {
        CUser expected = users.GetUser(name);
        // A user element carries no group spelling of its own to read back: anna went in with "op"
        // and returns with "Op", the name of the group she was written under.
        expected.SetGroupName(std::u16string(name) == u"anna" ? u"Op" : u"Maint");  // the group as written
        CUser actual = readUsers.GetUser(name);
        for (const auto& info : CUser::Fields())
            EXPECT_EQ(actual.Get(info.field), expected.Get(info.field)) << Utf16ToUtf8(info.name);
    }
    for (const char16_t* name : {u"Op", u"Maint"}) {
        CUserGroup expected = groups.GetGroup(name), actual = readGroups.GetGroup(name);
        for (const auto& info : CUserGroup::Fields())
            EXPECT_EQ(actual.Get(info.field), expected.Get(info.field)) << Utf16ToUtf8(info.name);
    }
}

// A file in the writers' form is read by the quick path, any other form by the full scan: the same
// records either way, with references unescaped and the defaults of empty values filled alike.
TEST(UsersDocument, EveryFormOfAStartTagReadsTheSameRecords) {
    CUserGroupList groups;
    CUserGroup group;
    group.SetName(u"Op");
    // The description itself contains the five characters "&amp;", and must come back exactly so,
    // not shortened to "&".
    group.SetDescription(u"Ops &amp; co");
    groups.SetGroup(group);
    CUserList users;
    CUser user = FullUser(u"anna", u"Op");
    user.SetDescription(u"A & B <line>");
    user.SetCannotChangePassword(u"");  // read as "true"
    user.SetWebClientAutoLoggoff(u"");  // read as "0"
    users.SetUser(user);
    CXmlArchive out(CXmlArchive::kWritePlain);
    ASSERT_TRUE(WriteUsersDocument(out, groups, users));
    const std::u16string written(out.GetDocument());

    // Other forms of the same tags: attributes in another order, single quotes, white space around '='.
    const auto replaced = [&](std::u16string_view from, std::u16string_view to) {
        // Works on a copy, so each form departs from the written text in one way only. The search
        // resumes behind the inserted text, which keeps it from matching its own replacement.
        std::u16string text = written;
        for (size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        return text;
    };
    const size_t email = written.find(u" Email=\"");
    // The search text is 8 characters long, so email + 8 is where the value starts. The next
    // double quote ends it, since one inside the value has to be written as a reference; the 1
    // takes in the closing quote.
    const size_t emailEnd = written.find(u'"', email + 8) + 1;
    std::u16string reordered = written;
    reordered.erase(email, emailEnd - email);
    // The insert position is looked up after the erase because erasing shifts what follows. The
    // leading space keeps an attribute whose name merely ends in Password from matching.
    reordered.insert(reordered.find(u" Password=\""), written.substr(email, emailEnd - email));
    const std::u16string forms[] = {
        written, reordered, replaced(u"Language=\"", u"Language = \""),
        replaced(u"Description=\"A &amp; B &lt;line&gt;\"", u"Description='A &amp; B &lt;line&gt;'")};
    // If the searched text were not in the document, this form would equal the written one and
    // single quotes would go untested. It also confirms that the writer escapes the description as
    // spelled there.
    ASSERT_NE(forms[3], written);

    std::vector<std::vector<std::u16string>> first;
    for (const std::u16string& form : forms) {
        CXmlArchive in(CXmlArchive::kParsedText);
        ASSERT_TRUE(in.ParseText(form));
        CUserList readUsers;
        CUserGroupList readGroups;
        ASSERT_TRUE(Read(readUsers, in));
        ASSERT_TRUE(Read(readGroups, in));
        const CUser read = readUsers.GetUser(u"anna");
        EXPECT_EQ(read.GetDescription(), u"A & B <line>");
        EXPECT_EQ(read.GetCannotChangePassword(), u"true");
        EXPECT_EQ(read.GetWebClientAutoLoggoff(), u"0");
        EXPECT_EQ(readGroups.GetGroup(u"Op").GetDescription(), u"Ops &amp; co");
        // The writer's own form comes first and becomes the reference; the other forms must then
        // give the same users in every field.
        if (first.empty()) first = AllUsers(readUsers);
        EXPECT_EQ(AllUsers(readUsers), first) << Utf16ToUtf8(form);
    }
}

TEST(UsersDocument, AUserMatchingTwoGroupsIsWrittenUnderBoth) {
    CUserGroupList groups;
    // As keys, op and OP are two groups, but the user's "Op" equals both when case is ignored.
    for (const char16_t* name : {u"op", u"OP"}) {
        CUserGroup group;
        group.SetName(name);
        groups.SetGroup(group);
    }
    CUserList users;
    users.SetUser(FullUser(u"anna", u"Op"));
    CXmlArchive out(CXmlArchive::kWritePlain);
    ASSERT_TRUE(WriteUsersDocument(out, groups, users));
    std::u16string written(out.GetDocument());
    size_t first = written.find(u">anna</Name>");
    ASSERT_NE(first, std::u16string::npos);
    // The second search starts one character past the first match, so it can succeed only on
    // another copy of the user.
    EXPECT_NE(written.find(u">anna</Name>", first + 1), std::u16string::npos);

    CXmlArchive empty(CXmlArchive::kWritePlain);
    // With no groups the list is written as a self-closed element, not left out.
    ASSERT_TRUE(WriteUsersDocument(empty, CUserGroupList(), CUserList()));
    EXPECT_EQ(std::u16string(empty.GetDocument()),
              u"<UserAndGroupSettings>\r\n<UserGroupsList/>\r\n</UserAndGroupSettings>\r\n");
}

}  // namespace
}  // namespace editusr
