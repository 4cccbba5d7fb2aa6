#include "replication/Replica/ROHandle.h"

#include "replication/Replica/ROClass.h"

namespace Replication {

bool ROHandle::HasValidClass() const { return ROClassesTable::GetClass(GetClassID()) != nullptr; }

const WChar* ROHandle::GetClassName() const {
    const ROClass* cls = ROClassesTable::GetClass(GetClassID());
    return cls ? cls->GetClassName() : u"Invalid ROClass";
}

bool ROHandle::IsAKindOf(uint32 id) const {
    const ROClass* cls = ROClassesTable::GetClass(GetClassID());
    return cls && cls->IsAKindOf(id);
}

ROHandle ROHandle::ForClass(uint32 id) { return ROHandle(ROClass::DescriptorClassID, id); }

}  // namespace Replication
