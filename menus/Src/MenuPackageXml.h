#pragma once
// The writer of the menus' UI packages in the UI library's XML form: pages,
// areas and their controls, each child counted as it is written. The packages
// of every screen are written with it.
#include "ui/Names.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace menuxml
{
	struct FRect { int Left, Right, Top, Bottom; };
	struct FColour { int R, G, B, A; };

	inline const FColour GWhite{255, 255, 255, 255};
	inline const FColour GBackdrop{24, 28, 40, 255};
	inline const FColour GPanel{56, 66, 88, 255};
	inline const FColour GTitleColour{235, 235, 240, 255};
	inline const char* const GFont = "Halden Regular 20";
	inline const char* const GRowArea = "A_MenuRow";

	// One package's XML; an element's children are counted as they are written.
	// The controls the direction keys (and Tab, to the right) lead to from a control; none by default.
	struct FNeighbours
	{
		const char* Up = nullptr;
		const char* Down = nullptr;
		const char* Left = nullptr;
		const char* Right = nullptr;
	};

	class FPackageXml
	{
	public:
		explicit FPackageXml(const std::string& InName) : Name(InName) {}
		// A package of one half of a split window: every place and width is halved, and
		// what a page holds directly moves to the half that starts at Origin.
		FPackageXml(const std::string& InName, int HalfOrigin) : Name(InName), bHalf(true), Origin(HalfOrigin) {}

		void Line(const std::string& Text) { Out += Text; Out += '\n'; }
		void Tag(const char* TagName, const std::string& Value) { Line(std::string("<") + TagName + ">" + Value + "</" + TagName + ">"); }
		static std::string Id(const char* Element) { return std::to_string(tarsk::NameCrc(Element)); }
		static std::string Num(int V) { return std::to_string(V); }
		static std::string Colour(const FColour& C) { return Num(C.R) + " " + Num(C.G) + " " + Num(C.B) + " " + Num(C.A); }

		// A list of children whose count is known only once they are written.
		void Children(const std::function<void()>& Body)
		{
			std::string Saved;
			Saved.swap(Out);
			const int SavedCount = Count;
			Count = 0;
			Body();
			std::string Inner;
			Inner.swap(Out);
			Out.swap(Saved);
			Line("<CHILDREN>");
			Tag("COUNT", Num(Count));
			Out += Inner;
			Line("</CHILDREN>");
			Count = SavedCount + 1;
		}

		void Key(int Index, const FColour& State, const std::function<void()>& Rest)
		{
			Line("<KEY>");
			Tag("IDX", Num(Index));
			Tag("INTERPOLATION", "None");
			Tag("STATECOLOR", Colour(State));
			Rest();
			Line("</KEY>");
		}
		void Rect(const FRect& R)
		{
			Tag("LEFT", Num(X(R.Left)));
			Tag("RIGHT", Num(X(R.Right)));
			Tag("TOP", Num(R.Top));
			Tag("BOTTOM", Num(R.Bottom));
		}
		void OneKey(const FColour& State, const std::function<void()>& Rest)
		{
			Line("<KEYFRAMES>");
			Tag("COUNT", "1");
			Key(0, State, Rest);
			Line("</KEYFRAMES>");
		}
		void Position(int Left, int Top) { OneKey(GWhite, [&] { Tag("POSITION", Num(X(Left)) + " " + Num(Top)); }); }

		void Image(const char* Element, const FRect& R, const FColour& C, const char* Material = "M_Panel")
		{
			++Count;
			Line("<IMAGE>");
			Tag("ID", Id(Element));
			OneKey(C, [&] { Rect(R); });
			Tag("MATERIAL", Material);
			Tag("BLENDINGMODE", "Normal");
			Line("</IMAGE>");
		}
		// A wrapped text breaks its lines to the box; a clipped one draws none outside it.
		enum ETextFlow { TEXT_Wrap = 1, TEXT_Clip = 2 };
		void Text(const char* Element, const FRect& R, int Height, const char* Alignment, const std::string& String, const FColour& C = GTitleColour,
			int Flow = 0)
		{
			++Count;
			Line("<TEXT>");
			Tag("ID", Id(Element));
			OneKey(GWhite, [&] {
				Rect(R);
				Tag("TEXTCOLOR", Colour(C));
				Tag("HEIGHT", Num(Height));
				Tag("LEADING", Num(Height + 4));
				Tag("TRACKING", "0");
			});
			Tag("FONT", GFont);
			Tag("ALIGNMENT", Alignment);
			if (Flow & TEXT_Wrap) Tag("WRAPPING", "1");
			if (Flow & TEXT_Clip) Tag("CLIPPING", "1");
			Tag("STRING", String);
			Line("</TEXT>");
		}
		void Link(const char* TagName, const char* Area)
		{
			Line(std::string("<") + TagName + ">");
			Tag("PACKAGE", Name);
			Tag("AREA", Id(Area));
			Line(std::string("</") + TagName + ">");
		}
		void Neighbours(const FNeighbours& N)
		{
			Line("<NEIGHBORS>");
			const std::pair<const char*, const char*> Sides[] = {{"UP", N.Up}, {"DOWN", N.Down}, {"LEFT", N.Left}, {"RIGHT", N.Right}};
			for (const auto& [Side, Element] : Sides)
				if (Element) Tag(Side, Id(Element));
			Line("</NEIGHBORS>");
		}
		// A link to an area of this package with its time mode.
		void TimedLink(const char* TagName, const char* Area)
		{
			Line(std::string("<") + TagName + ">");
			Tag("TIMING", "Independent time");
			Tag("PACKAGE", Name);
			Tag("AREA", Id(Area));
			Line(std::string("</") + TagName + ">");
		}
		void List(const char* Element, int X, int Y, int Rows, const char* ItemArea, const char* Slider) { List(Element, X, Y, Rows, ItemArea, {}, Slider); }
		// A list of rows; one with a slider scrolls with it and does not wrap around.
		void List(const char* Element, int X, int Y, int Rows, const char* ItemArea = GRowArea, const FNeighbours& Keys = {}, const char* Slider = nullptr)
		{
			++Count;
			Line("<LIST>");
			Tag("ID", Id(Element));
			Position(X, Y);
			Tag("VERTICALSPACING", Slider ? "2" : "4");
			Tag("WRAPAROUND", Slider ? "0" : "1");
			Tag("BUTTONCOUNT", Num(Rows));
			Tag("HEADERFOOTERPOS", "Top and Bottom");
			if (Slider) Tag("SLIDERLINK", Id(Slider));
			TimedLink("ITEMLINK", ItemArea);
			Neighbours(Keys);
			Line("</LIST>");
		}
		void Button(const char* Element, int X, int Y, const char* Label, const char* Area = GRowArea, const FNeighbours& Keys = {})
		{
			Control("BUTTONINST", Element, X, Y, Label, Area, Keys);
		}
		// A two-state button: its checked state is the control's own; the area's frames show it unchecked and checked.
		void CheckBox(const char* Element, int X, int Y, const char* Label, const char* Area = GRowArea, const FNeighbours& Keys = {})
		{
			Control("CHECKBOXINST", Element, X, Y, Label, Area, Keys);
		}
		void Control(const char* Kind, const char* Element, int X, int Y, const char* Label, const char* Area, const FNeighbours& Keys = {})
		{
			++Count;
			Line(std::string("<") + Kind + ">");
			Tag("ID", Id(Element));
			Position(X, Y);
			Tag("LABEL", Label);
			Tag("TIMING", "Independent time");
			Link("LINK", Area);
			Neighbours(Keys);
			Line(std::string("</") + Kind + ">");
		}
		// A slider over 0..100 whose knob and track are areas of the package; horizontal unless asked otherwise.
		void Slider(const char* Element, int X, int Y, const char* Knob, const char* Track, int Minimum = 0, int Maximum = 100, const FNeighbours& Keys = {},
			bool Vertical = false)
		{
			++Count;
			Line("<SLIDER>");
			Tag("ID", Id(Element));
			Position(X, Y);
			Tag("RANGEMIN", Num(Minimum));
			Tag("RANGEMAX", Num(Maximum));
			Tag("MARGIN", "0");
			Tag("ORIENTATION", Vertical ? "Vertical" : "Horizontal");
			Tag("ORDER", "Ascending");
			Tag("SNAPPING", "0");
			TimedLink("KNOBLINK", Knob);
			TimedLink("TRACKLINK", Track);
			Neighbours(Keys);
			Line("</SLIDER>");
		}
		// The area of a check box: a frame, filled while checked, lit while focused.
		void CheckBoxArea(const char* AreaName, int Size)
		{
			++Count;
			Line("<CheckBox>");
			Tag("ID", Id(AreaName));
			Tag("FRAMERATE", "10");
			Tag("CURRENTFRAME", "0");
			Children([&] {
				++Count;
				Line("<IMAGE>");
				Tag("ID", Id("I_Box"));
				Line("<KEYFRAMES>");
				Tag("COUNT", "5");
				const FRect Box{0, Size, 0, Size};
				Key(0, FColour{90, 96, 110, 255}, [&] { Rect(Box); });
				Key(10, FColour{50, 54, 62, 255}, [&] { Rect(Box); });
				Key(20, FColour{160, 150, 100, 255}, [&] { Rect(Box); });
				Key(30, FColour{235, 235, 240, 255}, [&] { Rect(Box); });
				Key(40, FColour{255, 220, 110, 255}, [&] { Rect(Box); });
				Line("</KEYFRAMES>");
				Tag("MATERIAL", "M_Button");
				Tag("BLENDINGMODE", "Normal");
				Line("</IMAGE>");
			});
			--Count;
			Line("<TIMINGS>");
			const std::pair<const char*, int> Frames[] = {{"ENABLED", 0}, {"PRESSED", 0}, {"DISABLED", 10}, {"SELECTED", 20}, {"OVER", 20},
			    {"CHKENABLED", 30}, {"CHKPRESSED", 30}, {"CHKDISABLED", 10}, {"CHKSELECTED", 40}, {"CHKOVER", 40}};
			for (const auto& [State, Frame] : Frames) Tag(State, Num(Frame));
			Line("</TIMINGS>");
			Line("</CheckBox>");
		}

		// An area of its own drawn at its place: an empty frame other code fills.
		// One whose frames the game sets itself keeps still between them.
		void AreaInstance(const char* Element, const char* Area, int X, int Y, const char* Timing = "Independent time")
		{
			++Count;
			Line("<AREAINST>");
			Tag("ID", Id(Element));
			Position(X, Y);
			Tag("TIMING", Timing);
			Link("LINK", Area);
			Line("</AREAINST>");
		}
		void Definition(const char* Kind, const char* Element, const std::function<void()>& Body)
		{
			++Count;
			Line(std::string("<") + Kind + ">");
			Tag("ID", Id(Element));
			Tag("FRAMERATE", "10");
			Tag("CURRENTFRAME", "0");
			const bool bWasInPage = bInPage;
			bInPage = std::string(Kind) == "Page";
			Children(Body);
			bInPage = bWasInPage;
			--Count;
			Line(std::string("</") + Kind + ">");
		}

		// A list row and a button: a plate that lights when selected, and its caption,
		// or the texts of the columns named.
		struct FRowImage
		{
			const char* Name;
			FRect Rect;
			FColour Colour;
			const char* Material;
		};
		void RowArea(const char* AreaName = GRowArea, int Width = 240, const std::vector<std::pair<const char*, FRect>>& Columns = {},
		    const std::vector<FRowImage>& Images = {})
		{
			++Count;
			Line("<Button>");
			Tag("ID", Id(AreaName));
			Tag("FRAMERATE", "10");
			Tag("CURRENTFRAME", "0");
			Children([&] {
				++Count;
				Line("<IMAGE>");
				Tag("ID", Id("I_Plate"));
				Line("<KEYFRAMES>");
				Tag("COUNT", "4");
				const FRect Plate{0, Width, 0, 32};
				Key(0, FColour{200, 200, 200, 255}, [&] { Rect(Plate); });
				Key(20, FColour{110, 110, 120, 255}, [&] { Rect(Plate); });
				Key(30, FColour{255, 210, 90, 255}, [&] { Rect(Plate); });
				Key(40, FColour{255, 240, 170, 255}, [&] { Rect(Plate); });
				Line("</KEYFRAMES>");
				Tag("MATERIAL", "M_Button");
				Tag("BLENDINGMODE", "Normal");
				Line("</IMAGE>");
				for (const FRowImage& Image : Images) this->Image(Image.Name, Image.Rect, Image.Colour, Image.Material);
				if (Columns.empty()) Text("L_Caption", FRect{12, Width - 12, 5, 27}, 20, "LEFT", "Row", FColour{20, 24, 32, 255});
				for (const auto& Column : Columns) Text(Column.first, Column.second, 20, "LEFT", "", FColour{20, 24, 32, 255});
			});
			--Count;
			Line("<STATES>");
			Tag("ENABLED", "0");
			Tag("PRESSED", "10");
			Tag("DISABLED", "20");
			Tag("SELECTED", "30");
			Tag("OVER", "40");
			Line("</STATES>");
			Line("</Button>");
		}

		// Materials of this package beside the shared panel and button.
		void AddMaterial(const char* Material, const char* File) { ExtraMaterials.push_back({Material, File}); }

		std::string Finish(const std::function<void()>& Body)
		{
			std::string Head;
			Head.swap(Out);
			Line("<PACKAGE>");
			Tag("NAME", Name);
			Tag("VERSION", "5.9");
			Tag("PAGESIZE", "640 480");
			Line("<MATERIALS>");
			std::vector<FMaterial> Materials = {{"M_Panel", "Textures\\Panel.tga"}, {"M_Button", "Textures\\Button.tga"}};
			Materials.insert(Materials.end(), ExtraMaterials.begin(), ExtraMaterials.end());
			Tag("COUNT", Num(static_cast<int>(Materials.size())));
			for (const FMaterial& M : Materials)
			{
				Line("<M>");
				Tag("ID", Id(M.Material));
				Line("<STAGE>");
				Tag("FILE", M.File);
				Line("</STAGE>");
				Line("</M>");
			}
			Line("</MATERIALS>");
			Line("<FONTS>");
			Line("<Pixmap>");
			Tag("NAME", GFont);
			Line("</Pixmap>");
			Line("</FONTS>");
			Children(Body);
			Tag("DEFAULTMATERIAL", "M_Panel");
			Line("</PACKAGE>");
			return Out;
		}

	private:
		// A horizontal place in the package: in a half's package, a page's own
		// elements carry the half's origin, and those inside areas only the halving.
		int X(int V) const { return bHalf ? (bInPage ? Origin : 0) + V / 2 : V; }

		struct FMaterial { const char* Material; const char* File; };
		std::vector<FMaterial> ExtraMaterials;
		std::string Name;
		bool bHalf = false;
		int Origin = 0;
		bool bInPage = false;
		std::string Out;
		int Count = 0;
	};

	inline const FRect GFullScreen{0, 640, 0, 480};
} // namespace menuxml

// The settings pages' package, "options_PC".
std::string appOptionsPackageXml();
// The organiser's package, "organiser_PC".
std::string appOrganiserPackageXml();
// The package of a computer's screen, "computer_PC", and its copies for the halves of a split screen.
std::string appComputerPackageXml(const std::string& Name);
// The package of a training map's messages, "training_PC".
std::string appTrainingPackageXml();
// The quick inventory's page of the HUD package, and the icons it shows, which go in before the package is finished.
void appAddQuickInventoryMaterials(menuxml::FPackageXml& X);
void appWriteQuickInventoryPage(menuxml::FPackageXml& X);
// The chat of a co-operative game over the network: its lines on the HUD page (written inside the
// page) and the page a line is typed in with its area (written among the package's definitions).
void appWriteChatDisplay(menuxml::FPackageXml& X);
// The compass the screens with one move, written among the definitions and shown by the HUD pages.
void appWriteOrientationRuler(menuxml::FPackageXml& X);
// The goggles' frame and its back, among the definitions; the HUD pages show the frame.
void appWriteGoggles(menuxml::FPackageXml& X);
void appWriteChatPage(menuxml::FPackageXml& X);
// The loadout's pages: "loadout_single_PC" for solo play; the co-operative pages go among
// the definitions of "online_PC" (its areas included), after its own row areas.
std::string appLoadOutPackageXml();
// The review of a won mission, "mission_review_PC" and its split-screen twin.
std::string appMissionReviewPackageXml(const std::string& Name);
// The briefing's package, "briefing_PC".
std::string appBriefingPackageXml();
void appWriteLoadOutPages(menuxml::FPackageXml& X, bool bCoop);
// The optic cable's overlay of the HUD package: its key hints and the noise over its picture.
void appWriteOpticCablePage(menuxml::FPackageXml& X);
// The sticky camera's overlay: its zoom, its key help and the noise of its link.
void appWriteCameraPage(menuxml::FPackageXml& X);
// The remote-view device's overlay of the HUD package: its sight, its designation meter and its
// icons (whose pictures go in before the package is finished).
void appAddRVDMaterials(menuxml::FPackageXml& X);
void appWriteRVDPage(menuxml::FPackageXml& X);
// The main gun's scope overlay of the HUD package: its sight, its read-outs and its breath meter.
void appWriteSniperPage(menuxml::FPackageXml& X);
