/*
 * Registers the UETrainingData class with the object system, adding no behaviour here.
 */
#include "ai/Controller/TrainingData.h"

#include "core/Base/OutputDevice.h"
#include "core/Object/UnClass.h"

IMPLEMENT_CLASS(UETrainingData)
