#pragma once
// Creates every record of the model by kind or type; the host decides the
// classes behind its instance types, actions, readers and streams.
#include "ui/Memory.h"
#include "ui/PackageReaders.h"

#include <string>

namespace tarsk {

class Action;
class Area;
class BinaryInputStream;
class ColourElement;
class Element;
class EventHandler;
class ImageInstance;
class Instance;
class Material;
class PlaceholderInstance;
class RectShapeInstance;
class TextInstance;

class InstanceFactory {
public:
	virtual ~InstanceFactory() = default;
	virtual Instance* CreateImage() = 0;
	virtual Instance* CreateText() = 0;
	virtual Instance* CreateRectShape() = 0;
	virtual Instance* CreatePlaceholder() = 0;
	virtual Material* CreateMaterial() = 0;
};

class ReaderFactory {
public:
	virtual ~ReaderFactory() = default;
	virtual XmlPackageReader* CreateXmlReader(Package* package, const std::string& folder, PackageList* packages) = 0;
	virtual BinaryPackageReader* CreateBinaryReader(Package* package, const std::string& folder, PackageList* packages) = 0;
};

class ActionFactory {
public:
	virtual ~ActionFactory() = default;
	// The creator of the type; null for a type outside 0..4.
	Action* CreateAction(int type);
	virtual Action* CreateGotoFrame() = 0;
	virtual Action* CreateContinue() = 0;
	virtual Action* CreateStop() = 0;
	virtual Action* CreatePushPage() = 0;
	virtual Action* CreatePopPage() = 0;
};

class StreamFactory {
public:
	virtual ~StreamFactory() = default;
	virtual BinaryInputStream* CreateStream() = 0;
};

class Factory {
public:
	TARSK_ALLOCATED
	// Takes ownership of the four and makes the new factory the current one
	// (none when it cannot be allocated; the four are then deleted).
	static Factory* Create(InstanceFactory* instances, ReaderFactory* readers, ActionFactory* actions, StreamFactory* streams);
	virtual ~Factory();
	Factory(const Factory&) = delete;
	Factory& operator=(const Factory&) = delete;

	Area* CreateDefinition(int kind);
	// The element record for the type with its instance (which the host may not make).
	Element* CreateInstanceByType(int type);
	Instance* CreateInstance(int type);
	ColourElement* CreateKeyState(int type);
	EventHandler* CreateEventHandler(int kind);
	Action* CreateAction(int type);
	Material* CreateMaterial();
	XmlPackageReader* CreateXmlReader(Package* package, const std::string& folder, PackageList* packages);
	BinaryPackageReader* CreateBinaryReader(Package* package, const std::string& folder, PackageList* packages);
	BinaryInputStream* CreateStream();

private:
	Factory(InstanceFactory* instances, ReaderFactory* readers, ActionFactory* actions, StreamFactory* streams)
		: instances_(instances), readers_(readers), actions_(actions), streams_(streams) {}
	InstanceFactory* instances_;
	ReaderFactory* readers_;
	ActionFactory* actions_;
	StreamFactory* streams_;
};

Factory* GetFactory();
void DestroyFactory();

} // namespace tarsk
