// Which part list owns each part. A part may be referred to by several lists
// (the schedule list's refill keeps waiting parts in the local list too), but
// only the list that took it first deletes it, so no part is deleted twice
// and a list never reads a part another list has already deleted.
#pragma once

class CKVPart;
class CKVPartList;

namespace shopcore::detail {

// Makes `list` the owner of `part` unless another list owns it already.
void ClaimPart(const CKVPartList* list, const CKVPart* part);
// Gives up the claim when `list` is the owner.
void UnclaimPart(const CKVPartList* list, const CKVPart* part);
bool OwnsPart(const CKVPartList* list, const CKVPart* part);
// A destroyed part leaves the registry.
void ForgetPart(const CKVPart* part);

}  // namespace shopcore::detail
