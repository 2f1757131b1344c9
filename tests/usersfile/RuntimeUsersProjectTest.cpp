/*
 * Writes users files and description lists into the test folder, opens projects on paths beside
 * them, and checks what was loaded, bound and reported. A project gets its own path and derives
 * the other names from it, so a file has to be in place before Open runs: where none exists, Open
 * creates an empty one. The outcome is read from three places: the user and group collections,
 * m_fileBound together with the file name the user list carries, and the message texts the fixture
 * collects. Load, ReadDescriptions and Reopen are also called directly, to see what each leaves
 * untouched when it fails or repeats.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/MessageService.h"
#include "platform/Text.h"
#include "support/FileFixture.h"
#include "usersfile/RuntimeUsersProject.h"
#include "usersfile/UsersDocument.h"

namespace editusr {
namespace {

namespace fs = std::filesystem;

class ProjectTest : public CFileFixture {
protected:
    // A users file with the groups and users given as (group, user) pairs.
    void WriteUsersFile(const std::string& name, const std::vector<std::pair<std::u16string, std::u16string>>& members,
                        bool encrypted = false) {
        CUserGroupList groups;
        CUserList users;
        // A group named in several pairs is set again under the same name and stays one group, so
        // {Op, anna} and {Op, bob} give one group with two users.
        for (const auto& [group, user] : members) {
            CUserGroup g;
            g.SetName(group);
            groups.SetGroup(g);
            CUser u;
            u.SetName(user);
            u.SetGroupName(group);
            // The password is built from the name, so a test can tell whose record it read back:
            // anna gets "pw-anna".
            u.SetPassword(u"pw-" + user);
            users.SetUser(u);
        }
        CXmlArchive archive(encrypted ? CXmlArchive::kWriteEncrypted : CXmlArchive::kWritePlain);
        ASSERT_TRUE(archive.OpenArchive(Path(name), true));
        WriteUsersDocument(archive, groups, users);
        // The archive has to be closed before a project opens the same file.
        ASSERT_TRUE(archive.CloseArchive());
    }
};

TEST(ProjectNames, DerivedFromTheProjectPath) {
    struct Case {
        std::u16string path, usersFile, descriptionFile, name, folder;
    };
    // The extension is cut at the last dot of the file name, whichever way the separators lean:
    // "Plant.v2.prj" gives "Plant.v2". A dot that begins the name starts no extension, so
    // ".hidden" stays whole and becomes ".hidden.rtusers".
    const Case cases[] = {
        {u"\\Storage\\Plant\\Plant.quelprj", u"\\Storage\\Plant\\Plant.rtusers", u"\\Storage\\Plant\\Plant.rtDesc",
         u"Plant", u"\\Storage\\Plant\\"},
        {u"\\Storage\\Plant\\Plant", u"\\Storage\\Plant\\Plant.rtusers", u"\\Storage\\Plant\\Plant.rtDesc", u"Plant",
         u"\\Storage\\Plant\\"},
        // Only the file name has an extension: a dot in a folder name is part of the folder.
        {u"\\Storage\\Rel1.2\\Plant", u"\\Storage\\Rel1.2\\Plant.rtusers", u"\\Storage\\Rel1.2\\Plant.rtDesc", u"Plant",
         u"\\Storage\\Rel1.2\\"},
        {u"/home/op/.hmi/Plant", u"/home/op/.hmi/Plant.rtusers", u"/home/op/.hmi/Plant.rtDesc", u"Plant",
         u"/home/op/.hmi/"},
        {u"/x/line1.2/Plant.v2.prj", u"/x/line1.2/Plant.v2.rtusers", u"/x/line1.2/Plant.v2.rtDesc", u"Plant.v2",
         u"/x/line1.2/"},
        {u"/x/.hidden", u"/x/.hidden.rtusers", u"/x/.hidden.rtDesc", u".hidden", u"/x/"},
        {u"/srv/plant/Line 2.prj", u"/srv/plant/Line 2.rtusers", u"/srv/plant/Line 2.rtDesc", u"Line 2",
         u"/srv/plant/"},
    };
    for (const Case& c : cases) {
        CRuntimeUsersProject project;
        project.Open(c.path, false, 0, 0);  // none of these exist: the names are derived all the same
        EXPECT_EQ(project.GetUsersFilePath(), c.usersFile);
        EXPECT_EQ(project.GetDescriptionFilePath(), c.descriptionFile);
        EXPECT_EQ(project.GetProjectName(), c.name);
        EXPECT_EQ(project.GetProjectFolder(), c.folder);
        // Deriving a path binds nothing. The user list gets its file name when the file is bound,
        // so here it stays empty although GetUsersFilePath already answers.
        EXPECT_FALSE(project.m_fileBound);
        EXPECT_TRUE(project.m_users.GetFileName().empty());
    }
    CRuntimeUsersProject project;
    // SetUsersFile takes the path of the users file itself, and the project name then follows from
    // that file, not from a project path.
    project.SetUsersFile(u"/srv/other/Saved.rtusers");
    EXPECT_EQ(project.GetUsersFilePath(), u"/srv/other/Saved.rtusers");
    EXPECT_EQ(project.GetProjectName(), u"Saved");
}

TEST_F(ProjectTest, AFolderWithoutUsersFileGetsAnEmptyOne) {
    CRuntimeUsersProject project;
    project.Open(Path("Plant.quelprj"), false, 0, 0);
    EXPECT_TRUE(project.m_fileBound);
    EXPECT_TRUE(fs::exists(m_dir / "Plant.rtusers"));
    EXPECT_EQ(project.m_users.GetFileName(), Path("Plant.rtusers"));
    EXPECT_EQ(project.m_users.GetCount() + project.m_groups.GetCount(), 0u);
    // A missing users file is the normal start of a new project, so no message appears.
    EXPECT_TRUE(m_messages.texts.empty());

    CRuntimeUsersProject encrypted;
    // The flag has to be set before Open, because Open itself writes the new file.
    encrypted.m_saveEncrypted = true;
    encrypted.Open(Path("Secret.quelprj"), false, 0, 0);
    EXPECT_TRUE(encrypted.m_fileBound);
    // The reader does not set m_saveEncrypted: how a file was stored is found out on loading, not
    // taken from that setting.
    CRuntimeUsersProject reader;
    reader.Open(Path("Secret.quelprj"), false, 0, 0);
    EXPECT_TRUE(reader.m_fileBound) << "the new encrypted file loads";
}

TEST_F(ProjectTest, ADotInAFolderNameLeavesTheUsersFileInThatFolder) {
    fs::create_directory(m_dir / "line1.2");
    WriteUsersFile("line1.2/Plant.rtusers", {{u"Op", u"anna"}});
    CRuntimeUsersProject project;
    // "Plant" has no extension, so the last dot of the whole path is the one in "line1.2". Cutting
    // there would give "line1.rtusers" beside the folder, the name looked for at the end.
    project.Open(Path("line1.2/Plant"), false, 0, 0);
    EXPECT_TRUE(project.m_fileBound);
    EXPECT_EQ(project.m_users.GetFileName(), Path("line1.2/Plant.rtusers"));
    EXPECT_TRUE(project.m_users.Exists(u"anna"));
    EXPECT_FALSE(fs::exists(m_dir / "line1.rtusers")) << "no file is made beside the folder";
}

TEST_F(ProjectTest, ANewUsersFileIsForItsOwnerOnly) {
    CRuntimeUsersProject project;
    project.Open(Path("Plant.quelprj"), false, 0, 0);
    ASSERT_TRUE(project.m_fileBound);
    // The mask drops the set-id and sticky bits, leaving the nine permission bits, which must be
    // exactly read and write for the owner (0600).
    EXPECT_EQ(fs::status(m_dir / "Plant.rtusers").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(ProjectTest, ALoadThatFailsLeavesTheCollectionsAndSaysWhy) {
    WriteUsersFile("Plant.rtusers", {{u"Op", u"anna"}});
    CRuntimeUsersProject project;
    // A good load comes first, so that the failing ones below have a user to lose.
    project.Open(Path("Plant.quelprj"), false, 0, 0);
    ASSERT_EQ(project.m_users.GetCount(), 1u);

    // A users file that ends before its document does: nothing of it is taken.
    WriteBytes("Plant.rtusers",
               "<?xml version=\"1.0\" encoding=\"x\" ?>\r\n<UserAndGroupSettings><UserGroupsList>"
               "<UserGroup><Name>New</Name><UsersList><User><Name>bob</Name></User>");
    // SetUsersFile followed by Load reads the file without going through Open again.
    project.SetUsersFile(Path("Plant.rtusers"));
    EXPECT_FALSE(project.Load());
    // The file itself could be read and its content is what fails, so Load returns false while
    // GetLoadError holds no error. Callers need both answers to tell the two kinds of failure
    // apart.
    EXPECT_FALSE(project.GetLoadError().IsError());
    // The user left is anna. The group New and the user bob are complete in the broken file, so a
    // load that filled the collections while reading would have let them in.
    EXPECT_EQ(project.m_users.GetCount(), 1u);
    EXPECT_FALSE(project.m_groups.Exists(u"New"));

    // Now the path itself cannot be read as a file, and this time the load error does carry a
    // cause.
    fs::remove(m_dir / "Plant.rtusers");
    fs::create_directory(m_dir / "Plant.rtusers");
    EXPECT_FALSE(project.Load());
    EXPECT_EQ(project.GetLoadError().m_cause, FileErrorCause::IsFolder);
    EXPECT_EQ(project.m_users.GetCount(), 1u);
}

TEST_F(ProjectTest, AUsersFileThatCannotBeCreatedIsReportedAndLeavesTheEditorUnbound) {
    fs::create_directory(m_dir / "Blocked.rtusers");  // the users file's name is taken by a folder
    CRuntimeUsersProject project;
    project.Open(Path("Blocked.quelprj"), false, 0, 0);
    EXPECT_FALSE(project.m_fileBound);
    EXPECT_TRUE(project.m_users.GetFileName().empty());
    // Comparing the whole vector also checks that the failure is reported once, and the text names
    // the file without its folder.
    EXPECT_EQ(m_messages.texts, std::vector<std::u16string>{u"'Blocked.rtusers' is a folder, not a file."});
}

TEST_F(ProjectTest, AnInvalidUsersFileIsReported) {
    // The first content is no XML; the second is well formed but has another root element. Both
    // end in the same message.
    for (const std::string& content :
         {std::string("not xml at all"), std::string("<?xml version=\"1.0\" encoding=\"x\" ?>\r\n<Other/>")}) {
        // The texts gather over the rounds of the loop, and each round expects exactly one.
        m_messages.texts.clear();
        WriteBytes("Bad.rtusers", content);
        CRuntimeUsersProject project;
        project.Open(Path("Bad.quelprj"), false, 0, 0);
        EXPECT_FALSE(project.m_fileBound);
        EXPECT_EQ(m_messages.texts, std::vector<std::u16string>{u"Invalid file format!"});
    }
}

TEST_F(ProjectTest, PlainEncryptedAndEightBitEncryptedFilesLoad) {
    WriteUsersFile("Plain.rtusers", {{u"Op", u"anna"}});
    WriteUsersFile("Crypt.rtusers", {{u"Op", u"bob"}}, /*encrypted=*/true);
    {
        // This file is written with flags of its own instead of kWriteEncrypted. The é and ë lie
        // outside ASCII, so text decoded the wrong way would leave the user "zoë" not found.
        CXmlArchive ansi(CXmlArchive::StoreMode | CXmlArchive::Encrypted);
        ASSERT_TRUE(ansi.OpenArchive(Path("Ansi.rtusers"), true));
        CUserGroupList groups;
        CUserGroup group;
        group.SetName(u"Café");
        groups.SetGroup(group);
        CUserList users;
        CUser user;
        user.SetName(u"zoë");
        user.SetGroupName(u"Café");
        users.SetUser(user);
        WriteUsersDocument(ansi, groups, users);
        ASSERT_TRUE(ansi.CloseArchive());
    }
    struct Case {
        std::string project;
        std::u16string user;
    };
    // The extension of the project path does not matter: "Ansi.x" leads to "Ansi.rtusers" just as
    // a .quelprj path would.
    for (const Case& c : {Case{"Plain.quelprj", u"anna"}, Case{"Crypt.quelprj", u"bob"}, Case{"Ansi.x", u"zoë"}}) {
        CRuntimeUsersProject project;
        project.Open(Path(c.project), false, 0, 0);
        EXPECT_TRUE(project.m_fileBound) << c.project;
        EXPECT_TRUE(project.m_users.Exists(c.user)) << c.project;
    }
    EXPECT_TRUE(m_messages.texts.empty());
}

// A file over a megabyte loads whole.
TEST_F(ProjectTest, ALargeFileLoadsWhole) {
    std::vector<std::pair<std::u16string, std::u16string>> members;
    // Dividing by 100 puts a hundred users into each group: user0 to user99 into G0 and so on up
    // to user2999 in G29, which makes 30 groups.
    for (int i = 0; i < 3000; ++i) members.emplace_back(u"G" + DecimalText(i / 100), u"user" + DecimalText(i));
    WriteUsersFile("Big.rtusers", members);
    // The size is asserted first, since a smaller file would prove nothing about large ones.
    ASSERT_GT(fs::file_size(m_dir / "Big.rtusers"), 1u << 20);
    CRuntimeUsersProject project;
    project.SetUsersFile(Path("Big.rtusers"));
    ASSERT_TRUE(project.Load());
    EXPECT_EQ(project.m_users.GetCount(), 3000u);
    EXPECT_EQ(project.m_groups.GetCount(), 30u);
    EXPECT_EQ(project.m_users.GetUser(u"user2999").GetPassword(), u"pw-user2999");
    EXPECT_EQ(project.m_users.GetUser(u"user2999").GetGroupName(), u"G29");
}

TEST_F(ProjectTest, DescriptionListIsImportedAndDeletedOnlyWithChecks) {
    // The numbers jump from 1 to 3, so the list ends after B and D is not taken.
    const std::string list =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<UserDescriptions><List 0=\"A\" 1=\"B\" 3=\"D\"/>"
        "</UserDescriptions>";
    WriteUsersFile("Plant.rtusers", {{u"Op", u"anna"}});

    WriteBytes("Plant.rtDesc", list);
    CRuntimeUsersProject without;
    // With the checks off, the list is neither read nor deleted.
    without.Open(Path("Plant.quelprj"), false, 0, 0);
    EXPECT_TRUE(without.m_descriptions.IsEmpty());
    EXPECT_TRUE(fs::exists(m_dir / "Plant.rtDesc"));

    CRuntimeUsersProject with;
    // The second argument switches the description checks on; the last two are the minimum lengths
    // of name and password.
    with.Open(Path("Plant.quelprj"), true, 3, 4);
    EXPECT_EQ(with.m_descriptions.GetSorted(), (std::vector<std::u16string>{u"A", u"B"}));
    EXPECT_FALSE(fs::exists(m_dir / "Plant.rtDesc"));
    EXPECT_TRUE(with.m_checkDescriptions);
    EXPECT_EQ(with.m_minNameLength, 3);
    EXPECT_EQ(with.m_minPasswordLength, 4);

    WriteBytes("Plant.rtDesc", "unreadable");
    with.Open(Path("Plant.quelprj"), true, 0, 0);
    EXPECT_EQ(with.m_descriptions.GetCount(), 2u) << "an unreadable list leaves the list as it was";
    EXPECT_FALSE(fs::exists(m_dir / "Plant.rtDesc")) << "and is deleted all the same";
}

TEST_F(ProjectTest, DescriptionListTakesNumbersFromZeroUpToTheFirstGap) {
    struct Case {
        const char* list;  // the attributes of List
        std::vector<std::u16string> descriptions;
    };
    // The number 4294967297 is 2^32 + 1, which cut to 32 bits would be 1 and put B in the place of
    // C. Reading "01" by its value would likewise make B number 1 and let the list run on to C.
    // Texts differing in case alone are both kept.
    const Case cases[] = {
        {"1=\"B\" 0=\"A\"", {u"A", u"B"}},                   // written in any order
        {"0=\"A\" 0=\"X\" 1=\"B\"", {u"A", u"B"}},           // of a number written twice the first counts
        {"0=\"A\" 1=\"\" 2=\"C\"", {u"A"}},                  // an empty one ends the list
        {"0=\"A\" 01=\"B\" 2=\"C\"", {u"A"}},                // "01" is no number of the list
        {"0=\"A\" 4294967297=\"B\" 1=\"C\"", {u"A", u"C"}},  // far beyond the list
        {"0=\"a &amp; b\" 1=\"a &amp; b\" 2=\"A &amp; B\"", {u"A & B", u"a & b"}},  // each text once
        {"x=\"A\" 1=\"B\"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        WriteBytes("List.rtDesc", std::string("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n"
                                              "<UserDescriptions><List ") +
                                      c.list + "/></UserDescriptions>");
        CRuntimeUsersProject project;
        // The result says whether the list could be read, not whether it gave anything: the last
        // case has no number 0 and returns true with no descriptions.
        EXPECT_TRUE(project.ReadDescriptions(Path("List.rtDesc")));
        EXPECT_EQ(project.m_descriptions.GetSorted(), c.descriptions);
    }
}

TEST_F(ProjectTest, ReopenBringsBackDeletedRecordsAndKeepsChangedOnes) {
    WriteUsersFile("Plant.rtusers", {{u"Op", u"anna"}, {u"Op", u"bob"}});
    CRuntimeUsersProject project;
    project.Open(Path("Plant.quelprj"), false, 0, 0);
    ASSERT_EQ(project.m_users.GetCount(), 2u);

    // These changes stay in memory and nothing is saved, so the file still holds both users with
    // their first passwords and the group.
    project.m_users.DeleteKey(u"anna");
    CUser bob = project.m_users.GetUser(u"bob");
    bob.SetPassword(u"changed");
    project.m_users.SetUser(bob);
    project.m_groups.DeleteKey(u"Op");

    // Reopen merges the file into the collections: a record missing from memory comes back from
    // the file, while one still present wins over its stored version, so bob keeps "changed".
    project.Reopen();
    EXPECT_TRUE(project.m_fileBound);
    EXPECT_EQ(project.m_users.GetUser(u"anna").GetPassword(), u"pw-anna");
    EXPECT_EQ(project.m_users.GetUser(u"bob").GetPassword(), u"changed");
    EXPECT_TRUE(project.m_groups.Exists(u"Op"));

    fs::remove(m_dir / "Plant.rtusers");
    fs::remove_all(m_dir);  // the file can no longer be bound: the collections keep their content
    project.Reopen();
    EXPECT_FALSE(project.m_fileBound);
    EXPECT_EQ(project.m_users.GetCount(), 2u);
}

}  // namespace
}  // namespace editusr
