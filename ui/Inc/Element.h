#pragma once
// The child records of an area: each owns one instance and its timeline.
#include "ui/ElementPool.h"
#include "ui/EventHandler.h"
#include "ui/Geometry.h"
#include "ui/KeyFrame.h"
#include "ui/Memory.h"
#include "ui/RefCounted.h"

#include <cstdint>
#include <vector>

namespace tarsk {

class Element;
class Instance;
class InteractiveElement;
class Visitor;

// Host code that wants a word before an element draws.
class DrawHook : public SharedHook {
public:
	TARSK_ALLOCATED
	// True ends the walk over older hooks; the instance draws all the same.
	virtual bool BeforeDraw(Element* element) = 0;
};

class KeyFrameList {
public:
	TARSK_POOLED(KeyFrameList)
	KeyFrameList() = default;
	~KeyFrameList();
	KeyFrameList(const KeyFrameList&) = delete;
	KeyFrameList& operator=(const KeyFrameList&) = delete;
	std::vector<KeyFrame*> keys;
};

class Element {
public:
	TARSK_POOLED(Element)
	static constexpr int kNoKey = -1;
	static constexpr int kNotEvaluated = -2;

	Element() = default;
	virtual ~Element();
	Element(const Element&) = delete;
	Element& operator=(const Element&) = delete;

	virtual void Accept(Visitor& visitor);
	// This element as an interactive one, or null.
	virtual InteractiveElement* AsInteractive() { return nullptr; }

	uint32_t nameId = 0;

	Instance* GetInstance() const { return instance_; }
	// Takes ownership; the previous instance is deleted.
	void SetInstance(Instance* instance);
	// The instance's type, -1 without an instance.
	int GetType() const;

	bool IsVisible() const { return (flags_ & 1u) != 0; }
	void SetVisible(bool visible) { flags_ = static_cast<uint8_t>(visible ? (flags_ | 1u) : (flags_ & ~1u)); }

	// Signed 12-bit: -1 no key reached, -2 not yet evaluated.
	int GetKeyIndex() const;
	void ResetKeyIndex() { SetKeyIndex(kNotEvaluated); }
	uint32_t GetMaskMode() const { return (bits_ >> 12) & 7u; }
	void SetMaskMode(uint32_t mode) { bits_ = (bits_ & ~(7u << 12)) | ((mode & 7u) << 12); }

	// Inserted after every key whose frame index is lower or equal.
	void AddKeyFrame(KeyFrame* key);
	void ReserveKeyFrames(int count);
	const std::vector<KeyFrame*>* GetKeyFrames() const { return keys_ ? &keys_->keys : nullptr; }
	KeyFrame* FindKeyByFrame(int frameIndex) const;

	int FindKeyIndex(uint32_t time, int32_t msPerFrame) const;
	void Evaluate(uint32_t time, int32_t msPerFrame, bool runActions);
	void SetTime(uint32_t time, int32_t msPerFrame, bool runActions);
	void Tick(uint32_t time, uint32_t step, int32_t msPerFrame);
	void Draw();

	// The hooks work as a stack; pushing takes a reference, popping hands it to the caller.
	void PushDrawHook(DrawHook* hook);
	DrawHook* PopDrawHook();
	// Takes that hook out wherever it sits and drops the element's reference.
	bool RemoveDrawHook(DrawHook* hook);
	void ClearDrawHooks();
	std::size_t DrawHookCount() const { return hooks_ ? hooks_->size() : 0; }

private:
	void SetKeyIndex(int index);

	Instance* instance_ = nullptr;
	KeyFrameList* keys_ = nullptr;
	std::vector<DrawHook*>* hooks_ = nullptr;
	uint32_t bits_ = 0;
	uint8_t flags_ = 1;
};

class InteractiveElement : public Element {
public:
	TARSK_POOLED(InteractiveElement)
	enum : uint8_t { FlagDefault = 1, FlagEnabled = 2, FlagPressed = 4, FlagFocused = 8, FlagOver = 16 };

	InteractiveElement() = default;
	~InteractiveElement() override;

	void Accept(Visitor& visitor) override;
	InteractiveElement* AsInteractive() override { return this; }

	virtual int GetVisualState() const;
	virtual bool SetFocus();
	virtual bool KillFocus();
	virtual bool Activate();
	virtual bool Escape();

	bool IsDefault() const { return (flags_ & FlagDefault) != 0; }
	bool IsEnabled() const { return (flags_ & FlagEnabled) != 0; }
	bool IsPressed() const { return (flags_ & FlagPressed) != 0; }
	bool IsFocused() const { return (flags_ & FlagFocused) != 0; }
	bool IsOver() const { return (flags_ & FlagOver) != 0; }
	void SetDefault(bool value) { SetFlag(FlagDefault, value); }

	void SetEnabled(bool enabled);
	void SetPressed(bool pressed);
	void SetFocused(bool focused);
	void SetOver(bool over);

	// The element holding the focus afterwards; cycles without an enabled element end.
	InteractiveElement* Navigate(int direction);

	uint32_t neighbourIds[4] = {0, 0, 0, 0};
	InteractiveElement* neighbours[4] = {nullptr, nullptr, nullptr, nullptr};

	void AddEventHandler(EventHandler* handler);
	EventHandler* PopEventHandler();
	void ClearEventHandlers();
	const std::vector<EventHandler*>& GetEventHandlers() const { return handlers_; }

	// Newest first, skipping disabled handlers; true once one consumes the event.
	bool DispatchSetFocus();
	bool DispatchKillFocus();
	bool DispatchActivate();
	bool DispatchEscape();
	bool DispatchKeyDown(const KeyEvent& event);
	bool DispatchKeyUp(const KeyEvent& event);
	bool DispatchMouseDown(const PointerEvent& event);
	bool DispatchMouseUp(const PointerEvent& event);
	bool DispatchMouseDblClick(const PointerEvent& event);
	bool DispatchMouseMove(const PointerEvent& event);
	bool DispatchMouseEnter();
	bool DispatchMouseLeave();

protected:
	void SetFlag(uint8_t flag, bool value) { flags_ = static_cast<uint8_t>(value ? (flags_ | flag) : (flags_ & ~flag)); }
	void NotifyInstance();

private:
	template <typename Call> bool Dispatch(Call call);
	std::vector<EventHandler*> handlers_;
	uint8_t flags_ = FlagEnabled;
};

// A check box's element: the interactive element with a checked byte.
class CheckBoxControl : public InteractiveElement {
public:
	TARSK_POOLED(CheckBoxControl)
	void Accept(Visitor& visitor) override;
	int GetVisualState() const override;
	bool Activate() override;
	virtual void SetChecked(bool checked);
	bool IsChecked() const { return checked_ != 0; }

private:
	uint8_t checked_ = 0;
};

// Checking a radio button unchecks the radio buttons reachable through its neighbours.
class RadioButtonControl : public CheckBoxControl {
public:
	TARSK_POOLED(RadioButtonControl)
	void Accept(Visitor& visitor) override;
	bool Activate() override;
	void SetChecked(bool checked) override;
};

// Type tests over an element's instance; false without an instance.
bool IsStaticElement(const Element& element);
bool IsInteractiveElement(const Element& element);
bool IsToggleElement(const Element& element);
bool IsRadioButtonElement(const Element& element);
bool IsShapeElement(const Element& element);

} // namespace tarsk
