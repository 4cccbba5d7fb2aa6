#pragma once
// Reads a UI package from its XML text form (".mgm") into the same model the
// binary reader fills. The text is walked forward only, so every element's
// children are read in one fixed order.
#include "ui/MarkupDocument.h"
#include "ui/PackageReaders.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tarsk {

class Action;
class AreaInstance;
class AreaLink;
class KeyFrame;

class XmlReader : public XmlPackageReader {
public:
	// The newest text form this reader understands.
	static constexpr float kNewestVersion = 5.9f;
	static constexpr const char* kNewerVersionMessage =
	    "This package was saved using a more recent version of Tarsk. It can't be loaded.";

	XmlReader(Package* package, std::string folder, PackageList* packages);
	~XmlReader() override = default;

	bool LoadDocument(const std::string& fileName) override;
	const std::string& GetErrorText() const override { return error_; }
	int32_t GetUnresolvedCount() const { return unresolved_; }
	float GetVersion() const { return version_; }
	Area* GetLastActiveArea() const { return lastActiveArea_; }

	void VisitPackage(Package* package) override;
	void VisitMaterial(Material* material) override;
	void VisitArea(Area* area) override;
	void VisitPage(Page* page) override;
	void VisitButtonArea(ButtonArea* area) override;
	void VisitCheckBoxArea(CheckBoxArea* area) override;
	void VisitCursorArea(CursorArea* area) override;

	void VisitElement(Element* element) override;
	void VisitInteractiveElement(InteractiveElement* control) override;
	void VisitCheckBoxControl(CheckBoxControl* control) override;
	void VisitRadioButtonControl(RadioButtonControl* control) override;
	void VisitColourElement(ColourElement* state) override;
	void VisitPositionElement(PositionElement* state) override;
	void VisitRectElement(RectElement* state) override;
	void VisitTextElement(TextElement* state) override;
	void VisitImageKeyState(ImageKeyState* state) override;
	void VisitRectShapeElement(RectShapeElement* state) override;
	void VisitTextInstance(TextInstance* text) override;
	void VisitImageInstance(ImageInstance* image) override;
	void VisitRectShapeInstance(RectShapeInstance* shape) override;
	void VisitListInstance(ListInstance* list) override;
	void VisitEditBoxInstance(EditBoxInstance* edit) override;
	void VisitSliderInstance(SliderInstance* slider) override;
	void VisitAreaInstance(AreaInstance* instance) override;
	void VisitAutonomousAreaInstance(AutonomousAreaInstance* instance) override;
	void VisitButtonInstance(ButtonInstance* instance) override;
	void VisitCheckBoxInstance(CheckBoxInstance* instance) override;
	void VisitRadioButtonInstance(RadioButtonInstance* instance) override;
	void VisitGotoFrameAction(GotoFrameAction* action) override;
	void VisitContinueAction(ContinueAction* action) override;
	void VisitStopAction(StopAction* action) override;
	void VisitPushPageAction(PushPageAction* action) override;
	void VisitPopPageAction(PopPageAction* action) override;
	void VisitActionEventHandler(ActionEventHandler* handler) override;

private:
	// Moves to the next child of that tag; when there is none the cursor stays.
	bool Find(const char* tag);
	// Enters the definition and reads what every kind shares; the cursor stays
	// inside for the kind's own children.
	void ReadAreaCommon(Area& area);
	std::string Data() const { return document_.GetData(); }
	void ReadMaterials(Package& package);
	void ReadFontSubstitutions(Package& package, const std::string& fontFolder);
	void ReadFonts(Package& package);
	void ReadDefinitions(Package& package);
	// Finds the child and makes it the parent.
	bool Enter(const char* tag);
	void ReadNode(Element& element);
	void ReadKeyFrame(KeyFrame& key);
	// Each action made is offered to add; one it refuses is deleted.
	void ReadActions(const std::function<bool(Action*)>& add);
	void ReadRect(RectElement& state);
	void ReadAreaInstance(AreaInstance& instance);
	// The reference counts as unresolved only when written as a link.
	Material* ReadMaterialReference();
	void ReadAreaLink(AreaLink& link);
	void ReadLinkIn(const char* tag, AreaLink& link);
	// The current package by any case of its name, others by the exact name.
	Package* PackageNamed(const std::string& name) const;
	// Binds every link read to its target; a link whose package or area is not there counts.
	void ResolveLinks();
	void ReadStateFrames(std::vector<int32_t>& frames, int enumeration, std::size_t count);

	MarkupDocument document_;
	Area* lastActiveArea_ = nullptr;
	Package* package_;
	float version_ = kNewestVersion;
	std::string folder_;
	PackageList* packages_;
	int32_t unresolved_ = 0;
	std::string error_;
	std::vector<AreaLink*> links_;
};

} // namespace tarsk
