/*
 * Dispatches on the class of a package's model object without casts. A caller hands a Visitor to
 * an object's Accept, and the object passes itself back as a pointer of its own type. The
 * operations here do not go on to an object's children, so a visitor that wants a whole tree has
 * to lead the walk from its own overrides.
 */
#pragma once
// Every class of a package's model can be visited: its Accept calls exactly one
// of these operations, chosen by the object's own class. The base ignores all.

namespace tarsk {

// Names alone are enough, because the operations pass pointers and the empty bodies never look
// inside them.
class Package;
class TextInstance;
class ImageInstance;
class RectShapeInstance;
class ListInstance;
class EditBoxInstance;
class PlaceholderInstance;
class SliderInstance;
class AreaInstance;
class AutonomousAreaInstance;
class ButtonInstance;
class CheckBoxInstance;
class RadioButtonInstance;
class Area;
class Page;
class ButtonArea;
class CheckBoxArea;
class CursorArea;
class Element;
class KeyFrame;
class ColourElement;
class RectElement;
class PositionElement;
class TextElement;
class ImageKeyState;
class RectShapeElement;
class InteractiveElement;
class CheckBoxControl;
class RadioButtonControl;
class AreaLink;
class Material;
class GotoFrameAction;
class ContinueAction;
class StopAction;
class PushPageAction;
class PopPageAction;
class ActionEventHandler;
class Font;
class PixmapFont;
struct FontMetrics;

// The operations do not fall back on one another. A ButtonArea arrives at VisitButtonArea and not
// at VisitArea, so a visitor that overrides VisitArea alone misses buttons, check boxes and
// cursors.
class Visitor {
public:
	// Virtual so that a visitor can be deleted through a pointer to this base.
	virtual ~Visitor() = default;
	// The bodies are empty rather than pure, so a visitor overrides just the classes it handles. A
	// new model class needs an operation here and an Accept that calls it.
	virtual void VisitPackage(Package*) {}
	virtual void VisitTextInstance(TextInstance*) {}
	virtual void VisitImageInstance(ImageInstance*) {}
	virtual void VisitRectShapeInstance(RectShapeInstance*) {}
	virtual void VisitListInstance(ListInstance*) {}
	virtual void VisitEditBoxInstance(EditBoxInstance*) {}
	virtual void VisitPlaceholderInstance(PlaceholderInstance*) {}
	virtual void VisitSliderInstance(SliderInstance*) {}
	virtual void VisitAreaInstance(AreaInstance*) {}
	virtual void VisitAutonomousAreaInstance(AutonomousAreaInstance*) {}
	virtual void VisitButtonInstance(ButtonInstance*) {}
	virtual void VisitCheckBoxInstance(CheckBoxInstance*) {}
	virtual void VisitRadioButtonInstance(RadioButtonInstance*) {}
	virtual void VisitArea(Area*) {}
	virtual void VisitPage(Page*) {}
	virtual void VisitButtonArea(ButtonArea*) {}
	virtual void VisitCheckBoxArea(CheckBoxArea*) {}
	virtual void VisitCursorArea(CursorArea*) {}
	virtual void VisitElement(Element*) {}
	virtual void VisitKeyFrame(KeyFrame*) {}
	virtual void VisitColourElement(ColourElement*) {}
	virtual void VisitRectElement(RectElement*) {}
	virtual void VisitPositionElement(PositionElement*) {}
	virtual void VisitTextElement(TextElement*) {}
	virtual void VisitImageKeyState(ImageKeyState*) {}
	virtual void VisitRectShapeElement(RectShapeElement*) {}
	virtual void VisitInteractiveElement(InteractiveElement*) {}
	virtual void VisitCheckBoxControl(CheckBoxControl*) {}
	virtual void VisitRadioButtonControl(RadioButtonControl*) {}
	virtual void VisitAreaLink(AreaLink*) {}
	virtual void VisitMaterial(Material*) {}
	virtual void VisitGotoFrameAction(GotoFrameAction*) {}
	virtual void VisitContinueAction(ContinueAction*) {}
	virtual void VisitStopAction(StopAction*) {}
	virtual void VisitPushPageAction(PushPageAction*) {}
	virtual void VisitPopPageAction(PopPageAction*) {}
	virtual void VisitActionEventHandler(ActionEventHandler*) {}
	virtual void VisitFont(Font*) {}
	virtual void VisitPixmapFont(PixmapFont*) {}
	// No class of the library calls this one; readers use it for a font's size entry.
	virtual void VisitFontMetrics(FontMetrics*) {}
};

} // namespace tarsk
