/*
 * Creates the objects a user interface is built from, choosing the class by a numeric kind or
 * type. One global Factory, set by Create and removed by DestroyFactory, holds four helper
 * factories supplied by the host. Plain controls are built here, while images, shapes, texts,
 * placeholders, materials, actions, readers and streams come from the helpers. Where a helper is
 * absent or a type is unknown, the result is null, so callers must test it.
 */
#include "ui/Factory.h"

#include "ui/Action.h"
#include "ui/Area.h"
#include "ui/AreaInstance.h"
#include "ui/ControlInstances.h"
#include "ui/Element.h"
#include "ui/Enumerations.h"
#include "ui/EventHandler.h"
#include "ui/KeyStates.h"
#include "ui/Material.h"
#include "ui/Page.h"
#include "ui/ShapeInstances.h"

namespace tarsk {
namespace {
Factory* GFactory = nullptr;
} // namespace

Factory* Factory::Create(InstanceFactory* instances, ReaderFactory* readers, ActionFactory* actions, StreamFactory* streams)
{
	// The old factory goes first and takes its helpers with it, so none of those may be passed in
	// again.
	delete GFactory;
	GFactory = new Factory(instances, readers, actions, streams);
	if (!GFactory) {
		delete instances;
		delete readers;
		delete actions;
		delete streams;
	}
	return GFactory;
}

// The factory owns its four helpers; each may be null, which delete accepts.
Factory::~Factory()
{
	delete instances_;
	delete actions_;
	delete readers_;
	delete streams_;
}

Factory* GetFactory() { return GFactory; }

void DestroyFactory()
{
	delete GFactory;
	// Cleared so that GetFactory returns null from now on and a second call does nothing.
	GFactory = nullptr;
}

Area* Factory::CreateDefinition(int kind)
{
	switch (kind) {
	case KindPage: return new Page;
	case KindArea: return new Area;
	case KindButton: return new ButtonArea;
	case KindCheckBox: return new CheckBoxArea;
	case KindCursor: return new CursorArea;
	default: return nullptr;
	}
}

// Builds the element that fits the type and attaches the instance from CreateInstance. The element
// is returned even when no instance could be made, for example an image without a host factory, so
// a null instance is possible. A movie or an unknown type gives no element at all.
Element* Factory::CreateInstanceByType(int type)
{
	Element* element = nullptr;
	switch (type) {
	case TypeButton:
	case TypeEditBox:
	case TypeList:
	case TypeSlider: element = new InteractiveElement; break;
	case TypeCheckBox: element = new CheckBoxControl; break;
	case TypeRadioButton: element = new RadioButtonControl; break;
	case TypeAreaInstance:
	case TypeAutonomousArea:
	case TypeImage:
	case TypeRectShape:
	case TypeText:
	case TypePlaceholder: element = new Element; break;
	default: return nullptr;
	}
	if (!element)
		return nullptr;
	Instance* instance = CreateInstance(type);
	// A host instance of another type would sit in the wrong record; it is not kept.
	if (instance && instance->GetType() != type) {
		// The instance was never attached, so it has to be deleted here or it would leak.
		delete instance;
		instance = nullptr;
	}
	element->SetInstance(instance);
	return element;
}

// Only the four static types depend on the host; the rest work without instances_.
Instance* Factory::CreateInstance(int type)
{
	switch (type) {
	case TypeAreaInstance: return new AreaInstance;
	case TypeAutonomousArea: return new AutonomousAreaInstance;
	case TypeButton: return new ButtonInstance;
	case TypeCheckBox: return new CheckBoxInstance;
	case TypeRadioButton: return new RadioButtonInstance;
	case TypeImage: return instances_ ? instances_->CreateImage() : nullptr;
	case TypeRectShape: return instances_ ? instances_->CreateRectShape() : nullptr;
	case TypeText: return instances_ ? instances_->CreateText() : nullptr;
	case TypeEditBox: return new EditBoxInstance;
	case TypeList: return new ListInstance(false, true, false);
	case TypePlaceholder: return instances_ ? instances_->CreatePlaceholder() : nullptr;
	case TypeSlider: return new SliderInstance;
	default: return nullptr;
	}
}

ColourElement* Factory::CreateKeyState(int type)
{
	// This test must come before the switch, whose default would hand a PositionElement to a movie
	// or an unknown type.
	if (type < 0 || type > TypeSlider || type == TypeMovie)
		return nullptr;
	switch (type) {
	case TypeImage: return new ImageKeyState;
	case TypeRectShape: return new RectShapeElement;
	case TypeText: return new TextElement;
	case TypePlaceholder: return new RectElement;
	default: return new PositionElement;
	}
}

// The caller gets a counted object. InteractiveElement::AddEventHandler takes over that first
// reference.
EventHandler* Factory::CreateEventHandler(int kind)
{
	return kind == HandlerAction ? new ActionEventHandler : nullptr;
}

Action* Factory::CreateAction(int type) { return actions_ ? actions_->CreateAction(type) : nullptr; }

Material* Factory::CreateMaterial() { return instances_ ? instances_->CreateMaterial() : nullptr; }

XmlPackageReader* Factory::CreateXmlReader(Package* package, const std::string& folder, PackageList* packages)
{
	return readers_ ? readers_->CreateXmlReader(package, folder, packages) : nullptr;
}

BinaryPackageReader* Factory::CreateBinaryReader(Package* package, const std::string& folder, PackageList* packages)
{
	return readers_ ? readers_->CreateBinaryReader(package, folder, packages) : nullptr;
}

BinaryInputStream* Factory::CreateStream() { return streams_ ? streams_->CreateStream() : nullptr; }

} // namespace tarsk
