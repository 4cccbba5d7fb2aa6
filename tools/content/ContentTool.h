// The content tool's steps: each writes one part of the built-in default
// content into the assembled game tree (GameDir holds System/, Data/ ...).
// The tool runs them in order once the object system and the game's classes
// exist; a step that fails says why in Error and the tool ends with an error.
// Every step writes the same bytes on every run.
#pragma once

#include "core/Base/Strings.h"

// The game's script-side classes, with their properties, defaults and
// native-bound events, saved into the game's packages under System/.
bool WriteGamePackages(const FString& GameDir, FString& Error);
// The first map under Data/Maps/.
bool WriteFirstMap(const FString& GameDir, FString& Error);
// The first map again as a co-operative map with a partner's start, for two players' games.
bool WriteCoopMap(const FString& GameDir, FString& Error);
// The front end's map "menu" under Data/Maps/, where the game starts.
bool WriteFrontEndMap(const FString& GameDir, FString& Error);
// The time demo that walks the first map and asks the program to exit.
bool WriteFirstDemo(const FString& GameDir, FString& Error);
// The two time demos that play the first map's mission to its success and to its failure.
bool WriteMissionDemos(const FString& GameDir, FString& Error);
// The time demo that fires the player's hand gun on the first demo's walk.
bool WriteWeaponDemo(const FString& GameDir, FString& Error);
// The time demo that climbs from room B onto the corridor's ledge.
bool WriteClimbDemo(const FString& GameDir, FString& Error);
// The time demo that walks on from the first demo's walk to room B's pipe and climbs it.
bool WritePipeDemo(const FString& GameDir, FString& Error);
// The time demo both games of a co-operative session play at once.
bool WriteCoopDemo(const FString& GameDir, FString& Error);
// The two time demos that meet in a room of the local network from the menus and launch the co-operative map.
bool WriteLanDemos(const FString& GameDir, FString& Error);
// The time demo that walks the menus from the main menu to the first map and back.
bool WriteMenusDemo(const FString& GameDir, FString& Error);
// The time demo that travels to the first map over and over.
bool WriteTravelsDemo(const FString& GameDir, FString& Error);
// The menus' bitmap fonts and textures under Data/Tarsk/DataPC/, beside the
// UI packages that name them, and the UI packages the menus make themselves.
bool WriteUiContent(const FString& GameDir, FString& Error);
// The sound project and maps file under Data/Sounds/.
bool WriteFirstSounds(const FString& GameDir, FString& Error);
// The loading picture the render device shows while the game starts, under Data/Screens/.
bool WriteLoadingScreen(const FString& GameDir, FString& Error);
// The menus' interface sounds as the package "MenuSounds" under System/.
bool WriteMenuSounds(const FString& GameDir, FString& Error);
// The teaser and the training videos under Data/Videos/.
bool WriteMenuVideos(const FString& GameDir, FString& Error);
