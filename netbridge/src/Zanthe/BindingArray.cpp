/*
 * Replicates a BindingArray as a fixed run of BindingCount strings with no count in front, so both
 * ends must agree on that number. The class descriptor ties the protocol to the dataset and makes
 * the objects, while the protocol moves the strings and tells the listener about later changes.
 */
#include "netbridge/Zanthe/BindingArray.h"

#include "GameClassDescriptors.h"
#include "netbridge/Zanthe/GameClasses.h"
#include "netbridge/Zanthe/GameNetListener.h"
#include "replication/Core/Message.h"
#include "replication/Replica/DataSet.h"

#include <memory>

namespace GameNet {

using namespace Replication;

namespace {

class BindingDataProtocol : public DataSetUpdateProtocol {
public:
    void WriteMembers(const ReplicatedObject& object, uint8, uint64, Message& message, bool) const override {
        for (const String& text : static_cast<const BindingArray&>(object).m_arrBindings) message.AddString(text);
    }
    bool ReadMembers(ReplicatedObject& object, uint8, Message& message, bool fullContent) const override {
        // Read into a temporary first, so a message that ends early leaves the object's bindings
        // unchanged.
        auto read = std::make_unique<String[]>(BindingArray::BindingCount);
        for (uint32 i = 0; i < BindingArray::BindingCount; ++i) {
            read[i] = static_cast<const char*>(nullptr);
            if (!message.ExtractString(read[i])) return false;
        }
        auto& bindings = static_cast<BindingArray&>(object).m_arrBindings;
        for (uint32 i = 0; i < BindingArray::BindingCount; ++i) bindings[i] = std::move(read[i]);
        GameNetListener* listener = GetGameNetListener();
        // Called after the new strings are in place, so the listener sees them. A full-content
        // read passes without a call.
        if (listener && !fullContent) listener->OnBindingArrayUpdated(static_cast<BindingArray&>(object));
        return true;
    }
};

}  // namespace

BindingArray::BindingArray(ROHandle handle) : ReplicatedObject(handle) {
    for (String& text : m_arrBindings) text = static_cast<const char*>(nullptr);
}

uint32 BindingArray::GetClassID() { return GameClasses::ClassID(BindingArrayOffset); }

BindingArrayClass::BindingArrayClass(const ROClass* base) : ROClass(u"BindingArray", base) {
    RegisterDataSet(BindingArray::RepDataID)->SetUpdateProtocol(new BindingDataProtocol);
}

ReplicatedObject* BindingArrayClass::CreateDO(ROHandle handle) const { return new BindingArray(handle); }

}  // namespace GameNet
