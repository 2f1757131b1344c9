/*
 * Copies a user out by name; a miss yields empty fields, not new-user values.
 */
#include "model/UserList.h"

namespace editusr {

CUser CUserList::GetUser(std::u16string_view name) const {
    const CUser* user = Find(name);
    return user != nullptr ? *user : CUser();
}

}  // namespace editusr
