#pragma once
// Pages: the areas the page stack shows, with focus, hover, pointer capture,
// listeners and overlays.
#include "ui/Area.h"
#include "ui/Geometry.h"
#include "ui/RefCounted.h"

#include <vector>

namespace tarsk {

class InteractiveElement;
class Page;

class PageListener : public SharedHook {
public:
	TARSK_ALLOCATED
	// Each answers true to hide the notification from older listeners.
	virtual bool Activated(Page*) { return false; }
	virtual bool Deactivated(Page*) { return false; }
	virtual bool Covered(Page*, Page* /*covering*/) { return false; }
	virtual bool Uncovered(Page*, Page* /*gone*/) { return false; }
	virtual bool Tick(Page*, uint32_t /*step*/) { return false; }
};

class Page : public Area {
public:
	TARSK_POOLED(Page)
	Page() = default;
	~Page() override;

	void Accept(Visitor& visitor) override;
	void Tick(uint32_t step) override;
	int GetKind() const override;

	InteractiveElement* GetFocused() const { return focused_; }
	InteractiveElement* GetHovered() const { return hovered_; }
	InteractiveElement* GetPressed() const { return pressed_; }
	InteractiveElement* GetCaptured() const { return captured_; }

	bool FocusFirstInteractive();
	void SetFocus(InteractiveElement* element);
	void UpdateFocus();
	InteractiveElement* HitTest(int x, int y) const;

	bool KeyDown(const KeyEvent& event);
	bool KeyUp(const KeyEvent& event);
	bool MouseDown(const PointerEvent& event);
	bool MouseUp(const PointerEvent& event);
	bool MouseDblClick(const PointerEvent& event);
	bool MouseMove(const PointerEvent& event);

	void NotifyActivated();
	void Deactivate();
	void NotifyCovered(Page* covering);
	void NotifyUncovered(Page* gone);

	void AddListener(PageListener* listener);
	PageListener* PopListener();
	// Takes that listener out wherever it sits and drops the page's reference; false when absent.
	bool RemoveListener(PageListener* listener);
	void RemoveAllListeners();
	std::size_t ListenerCount() const { return listeners_.size(); }

	// Overlays are not owned; the package owns their areas.
	void PushOverlay(Area* area, bool playing);
	Area* PopOverlay();
	bool HasOverlays() const { return !overlays_.empty(); }
	void DrawOverlays(Point pointer);

private:
	template <typename Call> void NotifyListeners(Call call);
	InteractiveElement* focused_ = nullptr;
	InteractiveElement* hovered_ = nullptr;
	InteractiveElement* pressed_ = nullptr;
	InteractiveElement* captured_ = nullptr;
	std::vector<PageListener*> listeners_;
	std::vector<Area*> overlays_;
};

} // namespace tarsk
