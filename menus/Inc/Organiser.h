#pragma once
// The organiser, the player's hand-held device during a mission ("organiser_PC"):
// a main page with five entries and the pages behind them, the mission's goals
// (with their details), the notes, the data gathered on computers (each opened
// on a page of its kind), the map page and the equipment carried. It reads all it
// shows through the screens' player and changes nothing of the game but what a
// data entry does when it is opened.
#include "menus/MenuEventHandler.h"
#include "menus/MenuHooks.h"
#include "menus/ScreenPlayer.h"

#include "ui/Geometry.h"

#include <cstdint>
#include <vector>

class CInGameMenusManager;

namespace tarsk {
class InteractiveElement;
class ListInstance;
class PackageVortan;
class Material;
class Page;
class TextInstance;
} // namespace tarsk

// One listed goal or note: its row's text, its details, its state (-1 for a note).
struct FOrganiserRow
{
	FString Title, Text;
	INT State = -1;
};

// Open goals first, then completed, failed last; within a state the higher order number first.
INT CompareGoals(const FScreenGoal& A, const FScreenGoal& B);
// The lower case of the menus' texts: A to Z and the Latin-1 capitals 192 to 221.
FString ToLowerCase(const FString& Text);
// An e-mail as the data page prints it: each header line only when it has a text.
FString appEmailText(const FScreenDataView& Mail, const FString& FromLabel, const FString& ToLabel, const FString& DateLabel, const FString& SubjectLabel);

class COrganiserMenu : public CMenuBase, public IMenuKeyHook
{
public:
	explicit COrganiserMenu(CInGameMenusManager* InManager);
	~COrganiserMenu() override;

	bool Init(tarsk::PackageVortan* InPackage);
	void Shutdown();
	// Opens or closes the organiser.
	void Show(bool bOpen);
	// Closes every organiser page (a manager's event, a level change).
	void Close();
	// One page back; on the main page the organiser closes.
	void Back();
	bool IsOpen() const { return bOpen; }
	// The top page of the player's stack is one of the organiser's.
	bool IsAnyPageOnTop() const;

	void FillGoals();
	void ClearGoals();
	bool HasGoalsOfType(INT Type) const;
	void PrevGoalType();
	void NextGoalType();
	void FillNotes();
	void ClearNotes();
	void FillDatas();
	void ShowDataPage(bool bOpen);
	void FillSlots();
	void ShowSlotDetails();
	// The map page's alarm count, its texts shown or hidden.
	INT UpdateMapPage(bool bOpening);

	bool OnActivate(tarsk::InteractiveElement* Control) override;
	bool OnEscape(tarsk::InteractiveElement* Control) override;
	bool OnSetFocus(tarsk::InteractiveElement* Control) override;
	bool OnPageOpened(tarsk::Page* Opened) override;
	bool OnPageClosed(tarsk::Page* Closed) override;
	bool OnPageUpdate(tarsk::Page* Updated, float Seconds) override;
	// While open the organiser hears the keys by the actions bound to them.
	bool OnHookedKey(INT Key, INT Action, FLOAT Delta) override;
	// The check box of the goal row being drawn: full for a completed goal, crossed for a failed one, else empty.
	void DrawGoalCheck(tarsk::Element* Check);

	CInGameMenusManager* Manager;
	// The game's player unless a test gives another.
	FScreenPlayer* Player = nullptr;
	tarsk::PackageVortan* Package = nullptr;
	bool bInitialised = false;
	bool bOpen = false;
	bool bMapClosePending = false;
	INT GoalType = 0;
	INT SavedCursorX = 0, SavedCursorY = 0;

	// Where the main page's compass control lies; empty when it has none.
	tarsk::Rect RulerRect{};
	tarsk::Page *MainPage = nullptr, *GoalsPage = nullptr, *GoalDetailsPage = nullptr, *NotesPage = nullptr, *DatasPage = nullptr, *EmailPage = nullptr,
	            *ImagePage = nullptr, *SoundPage = nullptr, *MapPage = nullptr, *EquipmentPage = nullptr;
	// The data page chosen by the last opened entry; none for an entry without a page.
	tarsk::Page* DataPage = nullptr;
	tarsk::ListInstance *MainList = nullptr, *GoalsList = nullptr, *NotesList = nullptr, *DatasList = nullptr, *SlotsList = nullptr;
	// The rows' records, a row's value its place here.
	std::vector<FOrganiserRow> GoalRows, NoteRows;
	// The equipment rows' items, a row's value its place here.
	TArray<FScreenItem> SlotItems;
	// The goal rows' check box, and its full, crossed and empty pictures.
	tarsk::Element* GoalCheck = nullptr;
	tarsk::Material* CheckMaterials[3] = {};

private:
	bool FindControls();
	void Caption(tarsk::Page* Page, const char* Name, const TCHAR* Key);
	void Push(tarsk::Page* Page);
	void PopUntilMain();
	// A "Duck" or back press on the sub-pages.
	bool GoBack();
	bool HandleKey(INT Key);
	void SelectEdgeRow(bool bLast);
	tarsk::Page* TopPage() const;
	FString EmailLabels[4];
	bool bEmailLabels = false;
	class COrganiserRowHook* RowHook;
};
