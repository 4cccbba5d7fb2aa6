// Descriptor of one replicated-object class: its ID in the class table, its
// name, its base, and the generator of its object IDs.
#pragma once

#include "replication/Replica/ROHandle.h"

#include <map>

namespace Replication {

class ReplicaProtocol;

class CallMethod;
class DataSetDescriptor;
class Message;
class RMCContext;
class ReplicatedObject;
struct ClassTable;

// Hands out the object IDs of one class from a range until the session has
// the class's replicated generator; once the range is spent
// every further request answers NoID.
class LocalIDCounter {
public:
    static constexpr uint32 NoID = 0xFFFFFFFFu;
    LocalIDCounter() : m_first(1), m_last(ROHandle::LastObjectID), m_next(1) {}
    void SetRange(uint32 first, uint32 last) { m_first = first; m_last = last; Refresh(); }
    void Refresh() { m_next = m_first; }
    uint32 Generate();
    uint32 GetFirst() const { return m_first; }
    uint32 GetLast() const { return m_last; }
    // The ID the next request would get (may lie past the range).
    uint64 GetNext() const { return m_next; }
private:
    uint32 m_first;
    uint32 m_last;
    uint64 m_next;
};

class ROClass {
public:
    // The class ID of the class-descriptor class, whose handles name classes.
    static constexpr uint32 DescriptorClassID = 0;
    // firstID -1 means the generator starts at 1.
    ROClass(const WChar* name, const ROClass* base, int32 firstID = -1);
    virtual ~ROClass();
    ROClass(const ROClass&) = delete;
    ROClass& operator=(const ROClass&) = delete;

    uint32 GetClassID() const { return m_classID; }
    const WChar* GetClassName() const { return m_name; }
    const ROClass* GetBase() const { return m_base; }
    bool IsClass(uint32 id) const { return m_classID == id; }
    bool IsAKindOf(uint32 id) const;
    ROHandle GetClassHandle() const { return ROHandle::ForClass(m_classID); }

    // Sets the generator's range to [first ID, last object ID] and restarts it.
    bool InitializeIDGenerator();
    // The next free object ID of the class, or LocalIDCounter::NoID when spent.
    uint32 GenerateObjectID() { return m_ids.Generate(); }
    uint64 GetNextLocalID() const { return m_ids.GetNext(); }
    // Once the session's generator of the class exists: its IDs start at
    // first (the master copy only); false without a generator here.
    bool SetIDRange(ReplicaProtocol& protocol, uint32 first) const;

    // Makes a new, empty object of the class for an arriving duplica; classes
    // that cannot be duplicated answer null.
    virtual ReplicatedObject* CreateDO(ROHandle) const { return nullptr; }

    // The object's full content for a station: the class's own datasets in
    // ascending ID, then its base's, each a bool (true) and its members.
    virtual void WriteDataSets(const ReplicatedObject& object, ROHandle station, Message& message) const;
    // Reads a full content; false when the message does not hold one.
    virtual bool ReadDataSets(ReplicatedObject& object, Message& message) const;
    // One dataset's members as an UPDATE carries them; false when neither
    // the class nor a base has the dataset, or the message is short.
    virtual bool ReadDataSet(ReplicatedObject& object, Message& message, uint8 dataSetID) const;

    // The replica-side refresh hook of one dataset, or of all of them (a
    // negative ID); no dataset of the layer has one.
    virtual bool RefreshDataSets(ReplicatedObject& object, int32 dataSetID) const {
        (void)object;
        (void)dataSetID;
        return false;
    }

    // Enters one of the class's own datasets (an existing one stays) and
    // answers its descriptor.
    DataSetDescriptor* RegisterDataSet(uint8 dataSetID);
    // The class's or a base's dataset, or null.
    DataSetDescriptor* FindDataSet(uint8 dataSetID) const;

    // Callee side of a remote call: reads the parameters from the
    // operation's message, runs the method and writes the return values
    // after the outcome. False for a method the class does not have, or
    // parameters that do not read.
    virtual bool CallMethod(Replication::CallMethod& call) const { (void)call; return false; }
    // The role checks a method needs whatever the caller asked for (the
    // call flags 0x40 and 0x80): a caller cannot switch them off.
    virtual uint32 GetMethodRoleFlags(uint16 methodID) const { (void)methodID; return 0; }
    // Caller side: reads the return values of a successful call into the
    // caller's buffers; false when the method is not the class's or the
    // response is short.
    virtual bool ExtractCallResult(RMCContext& context, Message& response) const { (void)context; (void)response; return false; }

private:
    friend class ROClassesTable;
    friend struct ClassTable;
    const WChar* m_name;
    const ROClass* m_base;
    int32 m_firstID;
    uint32 m_classID;
    LocalIDCounter m_ids;
    std::map<uint8, DataSetDescriptor*> m_dataSets;
};

// The process-wide table of class descriptors, indexed by class ID. A class
// is entered by Register, which gives it the next free ID.
class ROClassesTable {
public:
    static constexpr uint32 GrowBy = 128;
    // Enters the class and answers its ID; refuses (ParameterOutOfRange) once
    // the 10 bits of class ID are spent.
    static bool Register(ROClass& cls);
    // Enters the class under a fixed ID (the layer's own classes, whose IDs
    // every station must agree on); refused when another class holds it.
    static bool RegisterAt(ROClass& cls, uint32 id);
    // Register, unless the class is in the table already.
    static bool RegisterOnce(ROClass& cls);
    static void Unregister(ROClass& cls);
    static ROClass* GetClass(uint32 id);
    // The same, for a caller that expects the class to be there: a miss is logged.
    static ROClass* GetDOClass(uint32 id);
    static uint32 GetCount();
    static ROClass* FindByName(const WChar* name);
};

}  // namespace Replication
