// Takes the layer down in a fixed order of steps, none of which blocks, and
// completes the caller's call when done.
#pragma once

#include "replication/Core/StepSequenceJob.h"

#include <vector>

namespace Replication {

class Job;
class ProductFacade;

class JobTerminateFacade : public StepSequenceJob {
public:
    JobTerminateFacade(ProductFacade* facade, uint32 callID);
    ~JobTerminateFacade() override;
    void Trace(uint32) override {}
    void BeforeStep() override;
    // The steps in the order they ran (a step that waits shows once per run).
    const std::vector<const WChar*>& GetStepsRun() const { return m_steps; }
    // The facade being torn down (not owned).
    ProductFacade* GetFacade() const { return m_facade; }

    void InitiateTeardown();
    void TerminateSessionGroup();
    void TerminateDOCoreGroup();
    void TerminateSystemComponents();
    void ClearTheStore();
    void StopToListen();
    void TerminateDOS();
    void CompleteAllJobs();
    void WaitForJobsTermination();
    void TerminateStationConnectionManager();
    void DeleteDOCore();
    void CompleteTeardown();

private:
    Job* m_subJob;
    ProductFacade* m_facade;
    uint32 m_callID;
    std::vector<const WChar*> m_steps;
};

}  // namespace Replication
