#pragma once
// Shared fixtures of the UI tests: a recording draw target, host stand-ins
// and helpers that build packages in memory.
#include "ui/Area.h"
#include "ui/AreaInstance.h"
#include "ui/DefaultFactories.h"
#include "ui/DrawContext.h"
#include "ui/DrawTarget.h"
#include "ui/Element.h"
#include "ui/Factory.h"
#include "ui/Font.h"
#include "ui/FontRegistry.h"
#include "ui/Material.h"
#include "ui/Names.h"
#include "ui/PackageManager.h"
#include "ui/Page.h"
#include "ui/ShapeInstances.h"
#include "ui/TextLayout.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace tarsk::test {

class TestMaterial : public Material {
public:
	bool Load(Package&, const std::string&, const std::string& fileName) override
	{
		loaded = fileName;
		return true;
	}
	void ApplyFallback(Material* newDefault, Material* oldDefault) override
	{
		fallbacks.emplace_back(newDefault, oldDefault);
	}
	std::string loaded;
	std::vector<std::pair<Material*, Material*>> fallbacks;
};

// Writes every call as one line so a test can compare a whole frame.
class RecordingTarget : public DrawTarget {
public:
	void DrawImage(const ImageInstance& instance, const ImageKeyState& placed, const Material& material) override
	{
		Record("image", material.nameId, placed, placed.rect, instance.blendMode);
	}
	void DrawText(const TextInstance&, const TextElement& placed, const TextLayout& layout) override
	{
		Record("text", static_cast<uint32_t>(layout.text.size()), placed, placed.rect, 0);
		texts.push_back(layout.text);
		layouts.push_back(layout);
	}
	void DrawRectShape(const RectShapeInstance&, const RectShapeElement& placed) override
	{
		Record("rect", placed.outlineWeight, placed, placed.rect, 0);
	}

	std::vector<std::string> calls;
	std::vector<std::u16string> texts;
	std::vector<TextLayout> layouts;

private:
	void Record(const char* what, uint32_t id, const ColourElement& state, const Rect& r, int blend)
	{
		const DrawContext* context = GetDrawContext();
		const float* colour = context ? context->TopColour() : nullptr;
		char line[256];
		std::snprintf(line, sizeof line, "%s %08x %d %d %d %d c=%08x blend=%d mask=%u tint=%.2f,%.2f,%.2f,%.2f", what, id,
		              r.left, r.right, r.top, r.bottom, state.colour, blend, context ? context->GetMaskMode() : 0u,
		              colour ? colour[0] : 1.0f, colour ? colour[1] : 1.0f, colour ? colour[2] : 1.0f,
		              colour ? colour[3] : 1.0f);
		calls.emplace_back(line);
	}
};

// Every glyph 8 pixels wide and 10 high, not scalable.
class EightPixelFont : public Font {
public:
	EightPixelFont() { height_ = 10; }
	int CharAdvance(char16_t) const override { return 8; }
};

class TestInstanceFactory : public DefaultInstanceFactory {
public:
	Material* CreateMaterial() override { return new TestMaterial; }
};

// The library with its factory, package manager, font registry and a recording target.
class UiFixture : public ::testing::Test {
protected:
	void SetUp() override
	{
		Factory::Create(new TestInstanceFactory, nullptr, new DefaultActionFactory, nullptr);
		manager = new PackageManager;
		SetPackageManager(manager);
		SetDrawTarget(&target);
	}
	void TearDown() override
	{
		SetDrawTarget(nullptr);
		DestroyPackageManager();
		DestroyFactory();
	}

	// A child of the area with an instance of the type and the name's id.
	Element* AddChild(Area& area, int type, const char* name)
	{
		Element* element = GetFactory()->CreateInstanceByType(type);
		EXPECT_NE(element, nullptr);
		element->nameId = NameCrc(name);
		area.AddChild(element);
		return element;
	}
	InteractiveElement* AddControl(Area& area, int type, const char* name)
	{
		return AddChild(area, type, name)->AsInteractive();
	}
	// A key at a frame with the element's key state class; returns its state.
	template <typename State = ColourElement> State* AddKey(Element& element, int frame, int interpolation = 0)
	{
		auto* key = new KeyFrame(GetFactory()->CreateKeyState(element.GetType()));
		key->SetFrameIndex(frame);
		key->SetInterpolation(interpolation);
		element.AddKeyFrame(key);
		return dynamic_cast<State*>(key->GetKeyState());
	}
	// A button placed at a rectangle: an image child with those edges in its own area.
	InteractiveElement* AddButton(Area& page, Area& look, const char* name, int16_t x, int16_t y)
	{
		InteractiveElement* button = AddControl(page, TypeButton, name);
		auto* instance = static_cast<AreaInstance*>(button->GetInstance());
		instance->GetAreaLink().SetTarget(nullptr, &look);
		instance->ownKeyState.x = x;
		instance->ownKeyState.y = y;
		return button;
	}

	PackageManager* manager = nullptr;
	RecordingTarget target;
};

// Records what it hears and answers as told.
class RecordingHandler : public EventHandler {
public:
	RecordingHandler(std::vector<std::string>& log, std::string name, bool consume = false)
		: log_(log), name_(std::move(name)), consume_(consume) {}
	bool SetFocus(InteractiveElement*) override { return Note("SetFocus"); }
	bool KillFocus(InteractiveElement*) override { return Note("KillFocus"); }
	bool Activate(InteractiveElement*) override { return Note("Activate"); }
	bool Escape(InteractiveElement*) override { return Note("Escape"); }
	bool KeyDown(InteractiveElement*, const KeyEvent&) override { return Note("KeyDown"); }
	bool MouseDown(InteractiveElement*, const PointerEvent&) override { return Note("MouseDown"); }
	bool MouseUp(InteractiveElement*, const PointerEvent&) override { return Note("MouseUp"); }
	bool MouseMove(InteractiveElement*, const PointerEvent&) override { return Note("MouseMove"); }
	bool MouseEnter(InteractiveElement*) override { return Note("MouseEnter"); }
	bool MouseLeave(InteractiveElement*) override { return Note("MouseLeave"); }
	~RecordingHandler() override { log_.push_back(name_ + ":deleted"); }

private:
	bool Note(const char* what)
	{
		log_.push_back(name_ + ":" + what);
		return consume_;
	}
	std::vector<std::string>& log_;
	std::string name_;
	bool consume_;
};

} // namespace tarsk::test
