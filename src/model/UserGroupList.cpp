/*
 * Copies the found group out, so changing the result leaves the list unchanged.
 */
#include "model/UserGroupList.h"

namespace editusr {

CUserGroup CUserGroupList::GetGroup(std::u16string_view name) const {
    const CUserGroup* group = Find(name);
    return group != nullptr ? *group : CUserGroup();
}

}  // namespace editusr
