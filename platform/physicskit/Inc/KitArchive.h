// The kit's world archive: its own little-endian, versioned format holding the
// settings, the shape trees (each shared shape once), the bodies with their
// records, states and names, the collision filter through its registered
// class, the constraints with their wrappers and motors, and the motor
// actions. It holds no addresses and is written in the world's order, so the
// same world gives the same bytes. The reader checks every count, index and
// value before use and refuses bad data with a message.
#pragma once

#include "platform/physicskit/KitReferenced.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class KitWorld;
class KitRigidBody;
class KitCollisionFilter;
class KitStreamWriter;
class KitStreamReader;
class KitByteReader;

class KitClassRegistry;
class KitByteWriter;

// What filters see while they are archived: the bodies by archive index and
// the registered classes (a filter list holds other filters).
struct KitArchiveContext
{
	std::vector<KitRigidBody*> Bodies;
	const KitClassRegistry* Classes = nullptr;
	int Depth = 0;
	// -1 when the body is not in the archived world.
	int IndexOf(const KitRigidBody* Body) const;
};

// Makes a filter from its archived state; null (with a reason on the reader) when the state is bad.
typedef KitCollisionFilter* (*KitFilterFactory)(KitByteReader& In, const KitArchiveContext& Context);

// A filter as its class name and its state; false when the class is not registered.
bool KitWriteFilter(KitByteWriter& Out, const KitCollisionFilter& Filter, const KitArchiveContext& Context);
// Null, with the reason on the reader, for an unknown class or a bad state.
KitCollisionFilter* KitReadFilter(KitByteReader& In, const KitArchiveContext& Context);

class KitClassRegistry
{
public:
	// The kit's own filter classes are always known.
	KitClassRegistry();
	void RegisterFilterClass(const std::string& Name, KitFilterFactory Factory);
	KitFilterFactory FindFilterClass(const std::string& Name) const;

private:
	std::map<std::string, KitFilterFactory> Factories;
};

// Objects read from an archive under their stored names; holds one reference to each.
class KitNameRegistry : public KitReferenced
{
public:
	void Register(const std::string& Name, KitReferenced* Object);
	KitReferenced* Find(const std::string& Name) const;
	size_t Size() const { return Objects.size(); }

protected:
	~KitNameRegistry() override;

private:
	std::map<std::string, KitReferenced*> Objects;
};

constexpr uint32_t KitArchiveMagic = 0x444C574Bu; // "KWLD"
// Version 2 adds the world's constraints and motor actions after the filter.
constexpr uint32_t KitArchiveVersion = 2;

class KitArchiveWriter
{
public:
	KitClassRegistry& GetClasses() { return Classes; }
	// False (nothing written) when the world's filter class is not registered.
	bool WriteWorld(const KitWorld& World, KitStreamWriter& Out, std::string& Error);

private:
	KitClassRegistry Classes;
};

class KitArchiveReader
{
public:
	// Names of the objects read go into Names (which may be null).
	explicit KitArchiveReader(KitNameRegistry* InNames) : Names(InNames) {}
	KitClassRegistry& GetClasses() { return Classes; }
	// A new world (one reference for the caller), or null with the reason in Error.
	KitWorld* ReadWorld(KitStreamReader& In, std::string& Error);
	// The same over bytes already in memory.
	KitWorld* ReadWorld(const uint8_t* Data, size_t Size, std::string& Error);

private:
	KitClassRegistry Classes;
	KitNameRegistry* Names;
};
