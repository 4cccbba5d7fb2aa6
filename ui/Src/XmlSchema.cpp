// Below a definition: nodes, key frames and their element data, instances,
// controls, actions, event handlers and area links in their text form.
#include "ui/XmlReader.h"

#include "ui/Action.h"
#include "ui/AreaInstance.h"
#include "ui/AreaLink.h"
#include "ui/ControlInstances.h"
#include "ui/Element.h"
#include "ui/Enumerations.h"
#include "ui/EventHandler.h"
#include "ui/Factory.h"
#include "ui/Font.h"
#include "ui/KeyFrame.h"
#include "ui/KeyStates.h"
#include "ui/Material.h"
#include "ui/Names.h"
#include "ui/Package.h"
#include "ui/PackageManager.h"
#include "ui/ShapeInstances.h"
#include "ui/TextHelpers.h"

#include "XmlValues.h"

#include <cstdio>
#include <cstdlib>

namespace tarsk {
namespace {

int32_t Integer(const std::string& text) { return xml::ParseInteger(text); }

// Text without digits gives 0, and ResolveLinks takes an area id of 0 to mean no area. "-1" wraps
// to 4294967295.
uint32_t Unsigned(const std::string& text)
{
	uint32_t value = 0;
	xml::ParseUnsigned(text, value);
	return value;
}

// Four numbers into the colour's bytes, the first into the lowest; a failed scan keeps the colour.
void ScanColour(const std::string& text, uint32_t& colour)
{
	int c[4] = {0, 0, 0, 0};
	// Only the low eight bits of each number count: "255 128 0 255" gives 0xFF0080FF, and 256
	// would store as 0.
	if (std::sscanf(text.c_str(), "%d %d %d %d", &c[0], &c[1], &c[2], &c[3]) == 4)
		colour = static_cast<uint32_t>(c[0] & 0xFF) | static_cast<uint32_t>(c[1] & 0xFF) << 8 |
		         static_cast<uint32_t>(c[2] & 0xFF) << 16 | static_cast<uint32_t>(c[3] & 0xFF) << 24;
}

} // namespace

// Goes one level down only when the tag was found, so a caller owes one OutOfElem for a true
// result and none for false.
bool XmlReader::Enter(const char* tag) { return Find(tag) && document_.IntoElem(); }

void XmlReader::VisitElement(Element* element)
{
	if (!element)
		return;
	document_.IntoElem();
	ReadNode(*element);
	document_.OutOfElem();
}

// Reads what plain elements and controls share, between the caller's IntoElem and OutOfElem. The
// element should have its instance by now, because the instance's type picks the kind of key
// state.
void XmlReader::ReadNode(Element& element)
{
	if (Find("ID"))
		element.nameId = Unsigned(Data());
	if (Find("HIDDEN"))
		element.SetVisible(Integer(Data()) == 0);
	if (Find("MASKMODE"))
		element.SetMaskMode(static_cast<uint32_t>(EnumValueFromName(Enumeration::MaskMode, Data().c_str())));
	// From 5.7 the option is read ahead of the key frames and can set this; for older documents it
	// stays false, so their keys go into the element.
	bool apply = false;
	if (version_ >= 5.7f) {
		Find("KEYFRAMESOPT");
		if (Find("APPLYKEYFRAMESOPT"))
			apply = Integer(Data()) != 0;
	}
	Instance* instance = element.GetInstance();
	const int type = instance ? instance->GetType() : -1;
	Factory* factory = GetFactory();
	if (Enter("KEYFRAMES")) {
		int32_t count = 0;
		if (Find("COUNT"))
			count = Integer(Data());
		if (apply) {
			// The first key is applied at once and goes, with its actions and the links they hold.
			if (document_.FindElem()) {
				KeyFrame key(factory ? factory->CreateKeyState(type) : nullptr);
				// links_ holds bare pointers into the key's actions. The key dies at the end of
				// this block, so the list goes back to its old length; otherwise ResolveLinks
				// would write through dead pointers.
				const std::size_t linksBefore = links_.size();
				ReadKeyFrame(key);
				links_.resize(linksBefore);
				if (instance && instance->GetKeyState() && key.GetKeyState())
					instance->GetKeyState()->CopyFrom(*key.GetKeyState());
			}
		} else {
			// The count is only a hint for reserving, taken when it is at most one key per 16
			// bytes of document: 1600 bytes allow up to 100. The loop goes by the elements it
			// finds, not by the count.
			if (count > 0 && static_cast<std::size_t>(count) <= document_.GetDoc().size() / 16)
				element.ReserveKeyFrames(count);
			while (document_.FindElem()) {
				ColourElement* state = factory ? factory->CreateKeyState(type) : nullptr;
				if (!state)
					continue;
				auto* key = new KeyFrame(state);
				ReadKeyFrame(*key);
				element.AddKeyFrame(key);
			}
		}
		document_.OutOfElem();
	}
	if (version_ < 5.7f)
		Find("KEYFRAMESOPT");
	// Hands the reader to the instance, which comes back through the Visit method for its type and
	// reads its fields from the same open element.
	if (instance)
		instance->Accept(*this);
	element.ResetKeyIndex();
}

void XmlReader::ReadKeyFrame(KeyFrame& key)
{
	document_.IntoElem();
	if (Find("IDX"))
		key.SetFrameIndex(Integer(Data()));
	if (Find("INTERPOLATION"))
		key.SetInterpolation(EnumValueFromName(Enumeration::Interpolation, Data().c_str()) & 0xF);
	// The state picks its own Visit method in the same way. A key without a state still gets its
	// index, interpolation and actions.
	if (ColourElement* state = key.GetKeyState())
		state->Accept(*this);
	if (Enter("ACTIONS")) {
		ReadActions([&](Action* action) {
			key.AddAction(action);
			return true;
		});
		document_.OutOfElem();
	}
	document_.OutOfElem();
}

// Reads one action from each child element, the tag name giving the type. A true answer from add
// means the holder has taken the action over; on false it is deleted here.
void XmlReader::ReadActions(const std::function<bool(Action*)>& add)
{
	Find("COUNT");
	Factory* factory = GetFactory();
	while (document_.FindElem()) {
		const int kind = EnumValueFromName(Enumeration::ActionType, document_.GetTagName().c_str());
		Action* action = factory && kind >= 0 ? factory->CreateAction(kind) : nullptr;
		if (!action)
			continue;
		const std::size_t linksBefore = links_.size();
		document_.IntoElem();
		action->Accept(*this);
		document_.OutOfElem();
		// An action the holder refuses goes, and the links it read with it.
		if (!add(action)) {
			links_.resize(linksBefore);
			delete action;
		}
	}
}

void XmlReader::VisitColourElement(ColourElement* state)
{
	if (state && Find("STATECOLOR"))
		ScanColour(Data(), state->colour);
}

void XmlReader::VisitPositionElement(PositionElement* state)
{
	if (!state)
		return;
	// Documents from 5.2 on have the colour read before the position, older ones after it;
	// ReadRect and the text and image states switch order at the same version.
	const bool colourFirst = version_ >= 5.2f;
	if (colourFirst)
		VisitColourElement(state);
	if (Find("POSITION")) {
		// The scan starts from the present values, so a text with one number, such as "12", sets x
		// to 12 and keeps y.
		int xy[2] = {state->x, state->y};
		std::sscanf(Data().c_str(), "%d %d", &xy[0], &xy[1]);
		state->x = static_cast<int16_t>(xy[0]);
		state->y = static_cast<int16_t>(xy[1]);
	}
	if (!colourFirst)
		VisitColourElement(state);
}

void XmlReader::ReadRect(RectElement& state)
{
	const bool colourFirst = version_ >= 5.2f;
	if (colourFirst)
		VisitColourElement(&state);
	int16_t* edges[] = {&state.rect.left, &state.rect.right, &state.rect.top, &state.rect.bottom};
	const char* tags[] = {"LEFT", "RIGHT", "TOP", "BOTTOM"};
	for (int i = 0; i < 4; ++i)
		if (Find(tags[i]))
			*edges[i] = static_cast<int16_t>(Integer(Data()));
	if (!colourFirst)
		VisitColourElement(&state);
}

void XmlReader::VisitRectElement(RectElement* state)
{
	if (state)
		ReadRect(*state);
}

void XmlReader::VisitTextElement(TextElement* state)
{
	if (!state)
		return;
	if (version_ >= 5.2f)
		ReadRect(*state);
	// This and STATECOLOR write the same field, so the later one wins: from 5.2 on that is the
	// text colour, while before 5.2 ReadRect runs last and its STATECOLOR replaces this. The bare
	// COLOR counts only before 5.5.
	if (Find("TEXTCOLOR") || (version_ < 5.5f && Find("COLOR")))
		ScanColour(Data(), state->colour);
	// Before 5.6 the height is a real number cut to a whole one: "1.2e1" gives 12, where the
	// integer parse would stop at the point and give 1.
	if (Find("HEIGHT"))
		state->height = static_cast<uint16_t>(version_ < 5.6f ? static_cast<int32_t>(std::strtof(Data().c_str(), nullptr))
		                                                       : Integer(Data()));
	if (Find("OFFSETY"))
		std::sscanf(Data().c_str(), "%f", &state->offsetY);
	if (Find("LEADING"))
		state->leading = static_cast<int16_t>(Integer(Data()));
	if (Find("TRACKING"))
		state->tracking = static_cast<int16_t>(Integer(Data()));
	if (Find("ABSOFFSETY"))
		state->absOffsetY = static_cast<int16_t>(Integer(Data()));
	if (version_ < 5.2f)
		ReadRect(*state);
}

void XmlReader::VisitImageKeyState(ImageKeyState* state)
{
	if (!state)
		return;
	if (version_ >= 5.2f)
		ReadRect(*state);
	if (version_ >= 5.4f && Find("ROTATION"))
		std::sscanf(Data().c_str(), "%f", &state->rotation);
	if (Find("TILING"))
		std::sscanf(Data().c_str(), "%f %f", &state->tilingU, &state->tilingV);
	if (Find("OFFSET"))
		std::sscanf(Data().c_str(), "%f %f", &state->offsetU, &state->offsetV);
	char tag[16];
	std::snprintf(tag, sizeof tag, "COLOR%d", 1);
	// From 5.2 on the colour is four numbers; before that it is one signed integer holding all
	// four bytes, so "-1" sets each to 255.
	if (Find(tag)) {
		if (version_ >= 5.2f)
			ScanColour(Data(), state->colour);
		else
			state->colour = static_cast<uint32_t>(Integer(Data()));
	}
	if (version_ < 5.2f)
		ReadRect(*state);
}

void XmlReader::VisitRectShapeElement(RectShapeElement* state)
{
	if (!state)
		return;
	ReadRect(*state);
	if (Find("ROTATION"))
		std::sscanf(Data().c_str(), "%f", &state->rotation);
	if (Find("OUTLINEWEIGHT"))
		state->outlineWeight = static_cast<uint8_t>(Integer(Data()));
	if (Find("OUTLINECOLOR"))
		ScanColour(Data(), state->outlineColour);
}

// An empty name, or package_'s own name in any case, means package_, even when it isn't in the
// open list. Other names must match exactly; null means no match.
Package* XmlReader::PackageNamed(const std::string& name) const
{
	if (name.empty() || (package_ && EqualsNoCase(name, package_->GetName())))
		return package_;
	for (Package* open : packages_ ? *packages_ : PackageList())
		if (open->GetName() == name)
			return open;
	return nullptr;
}

// Takes either a link with an id and a package name, or a bare material name whose NameCrc is
// looked up in package_. Only a link that finds nothing adds to unresolved_.
Material* XmlReader::ReadMaterialReference()
{
	if (Enter("MATERIALLINK")) {
		uint32_t id = 0;
		if (version_ >= 5.0f && Find("MATERIAL"))
			id = Unsigned(Data());
		std::string packageName;
		if (Find("PACKAGE"))
			packageName = Data();
		document_.OutOfElem();
		Package* holder = PackageNamed(packageName);
		Material* material = holder ? holder->FindResourceById(id) : nullptr;
		if (!material)
			++unresolved_;
		return material;
	}
	if (Find("MATERIAL") && package_)
		return package_->FindResourceById(NameCrc(Data()));
	return nullptr;
}

// Expects the cursor inside the link element. The target is only noted by name and id here, and
// ResolveLinks looks it up later. Until then links_ points at the link itself, so it must stay
// alive and in place or be cut from the list.
void XmlReader::ReadAreaLink(AreaLink& link)
{
	if (Find("TIMING"))
		link.SetTimeMode(EnumValueFromName(Enumeration::TimeMode, Data().c_str()));
	std::string packageName;
	if (Find("PACKAGE"))
		packageName = Data();
	uint32_t id = 0;
	if (version_ >= 5.0f && Find("AREA"))
		id = Unsigned(Data());
	link.SetName(packageName, id);
	links_.push_back(&link);
}

void XmlReader::ReadLinkIn(const char* tag, AreaLink& link)
{
	if (Enter(tag)) {
		ReadAreaLink(link);
		document_.OutOfElem();
	}
}

void XmlReader::ReadAreaInstance(AreaInstance& instance)
{
	if (Find("LABEL"))
		instance.label = WidenText(Data());
	instance.material = ReadMaterialReference();
	// SYNCHRONIZED is tried only without a TIMING; any non-zero number gives mode 2, and 0 gives
	// mode 0. A TIMING inside LINK is read last and replaces either.
	if (Find("TIMING"))
		instance.GetAreaLink().SetTimeMode(EnumValueFromName(Enumeration::TimeMode, Data().c_str()));
	else if (Find("SYNCHRONIZED"))
		instance.GetAreaLink().SetTimeMode(Integer(Data()) != 0 ? 2 : 0);
	ReadLinkIn("LINK", instance.GetAreaLink());
}

void XmlReader::VisitAreaInstance(AreaInstance* i) { if (i) ReadAreaInstance(*i); }
void XmlReader::VisitAutonomousAreaInstance(AutonomousAreaInstance* i) { if (i) ReadAreaInstance(*i); }
void XmlReader::VisitButtonInstance(ButtonInstance* i) { if (i) ReadAreaInstance(*i); }
void XmlReader::VisitCheckBoxInstance(CheckBoxInstance* i) { if (i) ReadAreaInstance(*i); }
void XmlReader::VisitRadioButtonInstance(RadioButtonInstance* i) { if (i) ReadAreaInstance(*i); }

void XmlReader::VisitImageInstance(ImageInstance* image)
{
	if (!image)
		return;
	image->material = ReadMaterialReference();
	if (Find("BLENDINGMODE"))
		image->blendMode = static_cast<uint8_t>(EnumValueFromName(Enumeration::BlendMode, Data().c_str()));
	Find("ADDRESSINGMODEU");
	Find("ADDRESSINGMODEV");
}

void XmlReader::VisitRectShapeInstance(RectShapeInstance* shape)
{
	if (!shape)
		return;
	// Packages name the flags ISOUTLINED and ISFILLED; the bare names of early tools are read too.
	if (Find("ISOUTLINED") || Find("OUTLINED"))
		shape->outlined = Integer(Data()) != 0;
	if (Find("ISFILLED") || Find("FILLED"))
		shape->filled = Integer(Data()) != 0;
}

void XmlReader::VisitTextInstance(TextInstance* text)
{
	if (!text)
		return;
	std::string fontName, packageName;
	bool linked = false;
	if (Enter("FONTLINK")) {
		linked = true;
		if (Find("NAME"))
			fontName = Data();
		if (Find("PACKAGE"))
			packageName = Data();
		document_.OutOfElem();
	} else if (Find("FONT")) {
		fontName = Data();
	}
	// Without a FONTLINK or FONT the font stays as it was. A font that isn't found is set to null,
	// but only a FONTLINK counts it as unresolved.
	if (linked || !fontName.empty()) {
		Package* holder = PackageNamed(packageName);
		text->font = holder ? holder->FindFont(fontName) : nullptr;
		if (!text->font && linked)
			++unresolved_;
	}
	if (Find("ALIGNMENT"))
		text->alignment = EnumValueFromName(Enumeration::TextAlignment, Data().c_str()) & 7;
	if (Find("BOLD"))
		text->bold = Integer(Data()) != 0;
	if (Find("ITALICS"))
		text->italic = Integer(Data()) != 0;
	if (Find("UNDERLINED"))
		text->underlined = Integer(Data()) != 0;
	if (Find("WRAPPING") || Find("WRAP"))
		text->wrapping = Integer(Data()) != 0;
	if (Find("CLIPPING"))
		text->clipping = Integer(Data()) != 0;
	if (Find("ELLIPSIS"))
		text->ellipsis = Integer(Data()) != 0;
	if (Find("AUTOSIZED"))
		text->autoSized = Integer(Data()) != 0;
	if (Find("STRING")) {
		text->text = WidenText(Data());
		text->OnTextChanged();
	}
	if (Find("SLIDERLINK"))
		text->sliderLinkId = Unsigned(Data());
}

void XmlReader::VisitListInstance(ListInstance* list)
{
	if (!list)
		return;
	if (Find("VERTICALSPACING"))
		list->verticalSpacing = static_cast<int8_t>(Integer(Data()));
	if (Find("WRAPAROUND")) {
		// Only 1 sets the option and any other number clears it, unlike the text flags, where any
		// non-zero number counts as set. A missing tag leaves the bit alone.
		if (Integer(Data()) == 1)
			list->options |= ListInstance::OptWrapAround;
		else
			list->options = static_cast<uint8_t>(list->options & ~ListInstance::OptWrapAround);
	}
	if (Find("BUTTONCOUNT"))
		list->buttonCount = static_cast<uint8_t>(Integer(Data()));
	if (Find("HEADERFOOTERPOS"))
		list->placement = EnumValueFromName(Enumeration::ListPlacement, Data().c_str());
	if (Find("SLIDERLINK"))
		list->sliderLinkId = Unsigned(Data());
	ReadLinkIn("ITEMLINK", list->itemLink);
	ReadLinkIn("HEADERLINK", list->headerLink);
	ReadLinkIn("FOOTERLINK", list->footerLink);
}

void XmlReader::VisitEditBoxInstance(EditBoxInstance* edit)
{
	if (!edit)
		return;
	if (Find("LIMIT"))
		edit->limit = static_cast<uint16_t>(Integer(Data()));
	if (Find("PASSWORD")) {
		const std::u16string password = WidenText(Data());
		edit->passwordChar = password.empty() ? u'\0' : password[0];
	}
	ReadLinkIn("FIELDLINK", edit->fieldLink);
	ReadLinkIn("CURSORLINK", edit->caretLink);
}

void XmlReader::VisitSliderInstance(SliderInstance* slider)
{
	if (!slider)
		return;
	// Both ends go in together, so a package's range is never half applied.
	int32_t minimum = 0, maximum = 10;
	// A missing end keeps its default: RANGEMAX 5 alone gives 0 to 5, and with neither tag the
	// range is still set, to 0 to 10.
	if (Find("RANGEMIN"))
		minimum = Integer(Data());
	if (Find("RANGEMAX"))
		maximum = Integer(Data());
	slider->SetRange(minimum, maximum);
	if (Find("MARGIN"))
		slider->margin = Integer(Data());
	if (Find("ORIENTATION"))
		slider->orientation = EnumValueFromName(Enumeration::SliderOrientation, Data().c_str());
	if (Find("ORDER"))
		slider->order = EnumValueFromName(Enumeration::SliderOrder, Data().c_str());
	if (Find("SNAPPING"))
		slider->SetSnapping(Integer(Data()) != 0);
	ReadLinkIn("HEADERLINK", slider->headerLink);
	ReadLinkIn("FOOTERLINK", slider->footerLink);
	// Two tags are accepted for one link, the second tried only when the first is missing, so the
	// link is queued at most once.
	if (Find("KNOBLINK") || Find("HANDLELINK")) {
		document_.IntoElem();
		ReadAreaLink(slider->knobLink);
		document_.OutOfElem();
	}
	if (Find("TRACKLINK") || Find("SURFACELINK")) {
		document_.IntoElem();
		ReadAreaLink(slider->trackLink);
		document_.OutOfElem();
	}
}

// Does what VisitElement does, then reads a control's own parts before the closing OutOfElem; a
// return in between would leave the cursor one level too deep.
void XmlReader::VisitInteractiveElement(InteractiveElement* control)
{
	if (!control)
		return;
	document_.IntoElem();
	ReadNode(*control);
	if (Enter("NEIGHBORS")) {
		// The names of directions 0 to 3 serve as tags and their numbers as indices. Before 5.1
		// the text is a name, hashed to get the id.
		for (int d = 0; d < 4; ++d)
			if (Find(EnumValueName(Enumeration::Direction, d)))
				control->neighbourIds[d] = version_ >= 5.1f ? Unsigned(Data()) : NameCrc(Data());
		document_.OutOfElem();
	}
	if (Find("DEFAULT"))
		control->SetDefault(Integer(Data()) != 0);
	if (Enter("EVENTHANDLERS")) {
		Factory* factory = GetFactory();
		while (document_.FindElem()) {
			const int kind = EnumValueFromName(Enumeration::EventHandlerKind, document_.GetTagName().c_str());
			// Only action handlers come from a package; a client-defined one is the host's to attach.
			auto* handler = kind == HandlerAction && factory
			                    ? dynamic_cast<ActionEventHandler*>(factory->CreateEventHandler(kind))
			                    : nullptr;
			if (!handler)
				continue;
			document_.IntoElem();
			handler->Accept(*this);
			document_.OutOfElem();
			handler->AddRef();
			control->AddEventHandler(handler);
		}
		document_.OutOfElem();
	}
	document_.OutOfElem();
}

void XmlReader::VisitCheckBoxControl(CheckBoxControl* control) { VisitInteractiveElement(control); }
void XmlReader::VisitRadioButtonControl(RadioButtonControl* control) { VisitInteractiveElement(control); }

void XmlReader::VisitActionEventHandler(ActionEventHandler* handler)
{
	if (!handler)
		return;
	while (document_.FindElem()) {
		const int event = EnumValueFromName(Enumeration::Event, document_.GetTagName().c_str());
		if (event < 0)
			continue;
		document_.IntoElem();
		if (Enter("ACTIONS")) {
			// The handler's answer goes back to ReadActions, which deletes an action the handler
			// turns down and drops its links.
			ReadActions([&](Action* action) { return handler->AddAction(event, action); });
			document_.OutOfElem();
		}
		document_.OutOfElem();
	}
}

void XmlReader::VisitGotoFrameAction(GotoFrameAction* action)
{
	if (!action)
		return;
	ReadLinkIn("AREALINK", action->link);
	if (Find("FRAMEIDX"))
		action->frameIndex = Integer(Data());
}

void XmlReader::VisitStopAction(StopAction* action)
{
	if (action)
		ReadLinkIn("AREALINK", action->link);
}

void XmlReader::VisitContinueAction(ContinueAction* action)
{
	if (action)
		ReadLinkIn("AREALINK", action->link);
}

void XmlReader::VisitPushPageAction(PushPageAction* action)
{
	if (!action)
		return;
	if (Enter("PAGELINK")) {
		ReadAreaLink(action->link);
		if (Find("TOPLEVEL"))
			action->topLevel = Integer(Data()) != 0 ? 1 : 0;
		document_.OutOfElem();
	}
	// TOPLEVEL may stand inside the link or beside it; the outer one is read last and wins.
	if (Find("TOPLEVEL"))
		action->topLevel = Integer(Data()) != 0 ? 1 : 0;
	if (Find("PRIORITY"))
		action->priority = static_cast<int8_t>(Integer(Data()));
}

void XmlReader::VisitPopPageAction(PopPageAction* action)
{
	if (action && Find("MAXPRIORITY"))
		action->maxPriority = static_cast<int8_t>(Integer(Data()));
}

// Turns what ReadAreaLink noted into targets. It has to run once the named areas can be found,
// since each link gets one try: its name is freed and the list emptied.
void XmlReader::ResolveLinks()
{
	for (AreaLink* link : links_) {
		LinkName* name = link->GetName();
		if (!name)
			continue;
		Package* holder = PackageNamed(name->packageName);
		Area* target = holder && name->areaId != 0 ? holder->FindDefinitionById(name->areaId) : nullptr;
		// An id of 0 asks for no area, so with a known package it passes with a null target. Id 7
		// missing from a known package counts as unresolved but still sets the package; an unknown
		// package counts once and sets both to null.
		if (!holder || (name->areaId != 0 && !target))
			++unresolved_;
		link->SetTarget(holder, target);
		link->FreeName();
	}
	links_.clear();
}

} // namespace tarsk
