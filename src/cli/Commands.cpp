/*
 * Takes one command from its arguments to its exit status: parses the command line, installs the
 * services the command relies on, then calls the function that carries it out. RunRtUsers wraps
 * this in handlers for standard exceptions, so a failure nothing deeper caught ends as kFileError.
 * The message service, the file key and the path setting of the archive are state of the whole
 * process; they are set before a command runs and put back when RunCommand ends.
 */
#include "cli/Commands.h"

#include <exception>
#include <new>

#include "cli/CliSupport.h"
#include "crypt/FileKey.h"
#include "platform/MessageService.h"
#include "platform/Text.h"
#include "xml/XmlArchive.h"

#ifndef EDITUSR_VERSION
#define EDITUSR_VERSION "0"
#endif

namespace editusr {

namespace {

int RunCommand(const std::vector<std::string>& arguments, CLineInput& input);

}  // namespace

int RunRtUsers(const std::vector<std::string>& arguments, int inputFd) {
    CLineInput input(inputFd);
    // A failure nothing below handles (no memory) ends the command, never the program. A save it met
    // before the rename is abandoned, so the file is as it was.
    try {
        return RunCommand(arguments, input);
    } catch (const std::bad_alloc&) {
        // The literal picks the const char* overload of Fail, which builds no string while memory
        // is short.
        Fail("out of memory");
    } catch (const std::exception& failure) {
        Fail(std::string("failed: ") + failure.what());
    }
    return kFileError;
}

namespace {

int RunCommand(const std::vector<std::string>& arguments, CLineInput& input) {
    CCliOptions options;
    std::string error;
    if (!ParseCliOptions(arguments, options, error)) {
        Fail(error + " (see rtusers --help)");
        return kUsage;
    }
    // Help and version are answered before anything is installed, so they work even when the key
    // file named cannot be read.
    if (options.m_command == CliCommand::Help) return Emit(CliUsage(options.m_helpTopic), kOk);
    if (options.m_command == CliCommand::Version) return Emit(std::string("rtusers ") + EDITUSR_VERSION + '\n', kOk);

    SetLockWait(std::chrono::seconds(options.m_waitSeconds));
    CStandardErrorService messages;
    CMessageService::Install(&messages);
    CXmlArchive::SetMessagesNameWholePath(true);
    CFileKey siteKey;
    // The services installed here live as long as this call.
    struct Restore {
        bool key = false;
        // restore is declared after messages and siteKey, so it is destroyed before them: the
        // installed pointers are cleared while the objects still exist. This holds for early
        // returns and exceptions too. Moving it above them would break that order.
        ~Restore() {
            CMessageService::Install(nullptr);
            CXmlArchive::SetMessagesNameWholePath(false);
            if (key) CFileKey::Install(nullptr);
        }
    } restore;
    if (!options.m_keyFile.empty()) {
        std::u16string message;
        if (!siteKey.LoadFile(PathFromNative(options.m_keyFile), &message)) {
            Fail(message);
            return kFileError;
        }
        CFileKey::Install(&siteKey);
        // Set only after the key is installed, so a failed LoadFile leaves the destructor with no
        // key to take back.
        restore.key = true;
    }
    // Has to come before the switch, because the commands get the options as const and find
    // m_audit already filled in.
    if (!MakeAuditSettings(options)) return kFileError;
    switch (options.m_command) {
        case CliCommand::AuditInit:
            return AuditInitCommand(options);
        case CliCommand::AuditShow:
            return AuditShowCommand(options);
        case CliCommand::AuditVerify:
            return AuditVerifyCommand(options);
        case CliCommand::Show:
            return ShowCommand(options);
        case CliCommand::Check:
            return CheckCommand(options);
        case CliCommand::Convert:
            return ConvertCommand(options);
        case CliCommand::Export:
            return ExportCommand(options);
        case CliCommand::Import:
            return ImportCommand(options, input);
        case CliCommand::Diff:
            return DiffCommand(options);
        case CliCommand::List:
            return ListCommand(options);
        // The user and group edits share EditCommand, which tells them apart itself.
        default:
            return EditCommand(options, input);
    }
}

}  // namespace

}  // namespace editusr
