#pragma once
// The menus' own UI packages, made from the pages' needs: the front end's
// main and solo menus ("main_PC"), the difficulty page ("Save_Load_PC"), the
// pause page ("pause_PC") and the mission's HUD ("hud_PC", and for two players
// on one machine "hud_split" and "hud_split2", each in its half of the window),
// each with every control its page looks for. The content tool writes them into the game's UI
// data folder; the tests write them into theirs.
#include <string>
#include <utility>
#include <vector>

// The names of the packages, without their ".mgm" ending.
const std::vector<std::string>& appMenuPackageNames();
// The package's text in the UI library's XML form; empty for a name it does not make.
std::string appMenuPackageXml(const std::string& Name);
// The pictures of the organiser's goal check boxes ("Textures\\CheckFull.tga" and its kin):
// each file's name under the UI data folder with its bytes. The panel and button pictures
// are written beside them by whoever assembles the folder.
std::vector<std::pair<std::string, std::string>> appMenuCheckBoxTextures();
