// The setup wizard's safe-options page: check boxes for switches that turn
// hardware features off, and a box that resets the settings; leaving it
// through Next starts the program again with the checked switches and ends
// this run's wizard.
#pragma once

#include "windows/Controls.h"
#include "windows/WizardPage.h"

class WConfigWizard;

// One box of the page: its control id, its state when the page opens and the
// switches a checked box adds (null for the box that resets the settings).
struct FSafeOption
{
	INT ControlId;
	UBOOL CheckedAtStart;
	const TCHAR* Switches;
};
// The boxes in their order.
extern const FSafeOption GSafeOptions[8];

class WConfigPageSafeOptions : public WWizardPage
{
public:
	enum : INT { TemplateId = 2021, ResetSettingsId = 1113 };

	WCheckBox* Boxes[8];

	explicit WConfigPageSafeOptions(WConfigWizard* InOwner);
	~WConfigPageSafeOptions() override;
	const TCHAR* GetPackageName() override { return TEXT("Startup"); }
	void OnInitDialog() override;
	const TCHAR* GetNextText() override;
	// The restart: never a next page.
	WWizardPage* GetNext() override;

	// The checked boxes' switches in the boxes' order, each after one blank.
	FString GetParameterText();

protected:
	// Starts Program with the switches of Parameters, one argument each, in WorkingFolder; false when it could not start.
	virtual UBOOL StartProgram(const FString& Program, const FString& Parameters, const TCHAR* WorkingFolder);
	// Removes the settings file, which this run then never writes back.
	virtual void ResetSettings();
};
