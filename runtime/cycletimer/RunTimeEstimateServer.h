// RunTimeEstimateServer: the run-time estimate of one punch, laser or
// combination NC program. It holds the run-time preferences and turret
// stations the host fills, owns the machine specifications read from a
// specification file, parses the program into machine actions and prices
// every action with the selected specification's time formulas, adding them
// into nine totals and per-tool punching details.
//
// Providers on the process-wide evaluation context while a server works, in
// this order: its preferences, its turret stations, its selected
// specification, the action being priced. Several servers may live in one
// process: each one's providers are put on the context when it works, in
// place of another server's.
#pragma once

#include <cstdio>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/cycleprefs/RtPreference.h"
#include "runtime/cycleprefs/RtTurretDB.h"

class MachineSpec;

class RunTimeEstimateServer {
public:
    // Pushes the preferences, then the turret stations, on the context.
    RunTimeEstimateServer();
    // Copies share the loaded specifications (each is deleted once, with its
    // last server).
    RunTimeEstimateServer(const RunTimeEstimateServer& other);
    RunTimeEstimateServer& operator=(const RunTimeEstimateServer& other);
    // With the last server of the process the evaluation context goes too.
    ~RunTimeEstimateServer();

    // Reads the specification file and selects the specification named like
    // the preference "Machine_Name" ("RQ" when unset). False when the file
    // cannot be read or nothing bears that name; the specifications loaded
    // before are gone either way.
    bool LoadMachineSpecs(const int& machineType, const std::string& path);
    // Selects a loaded specification by name; false (nothing changes) when
    // none bears it.
    bool InitCycleTimer(const std::string& machineName);
    void ResetMachineSpec();

    // Estimates one program; `file` is not used. unitMode 1 = millimetres,
    // anything else inches. False, with the totals untouched, when no
    // specification is selected or the program cannot be read (GetErrors says
    // why). Blocks that could not be expanded are skipped and listed in
    // GetErrors; the estimate still succeeds.
    bool RuntimeEstimate(std::FILE* file, const std::string& ncFile, int unitMode, double& punchTime,
                         double& nibblingTime, double& toolExchangeTime, double& repositionTime, double& moveTime,
                         double& cuttingMoveTime, double& pierceTime, double& otherTime, double& totalTime,
                         bool withStartEnd);

    void SetToolDetails(int tool, int count, double time);
    bool GetToolDetails(int tool, int& count, double& time);
    int GetTools(std::list<int>& tools);
    void ResetToolDetails();
    int GetToolExCount();
    int GetRepoCount();

    // What went wrong in the last LoadMachineSpecs or RuntimeEstimate.
    const std::vector<std::string>& GetErrors() const { return m_errors; }
    // The last RuntimeEstimate failed because its program was cut short
    // before any of it could be read (bad input, not a failure to read).
    bool ProgramCutShort() const { return m_programCutShort; }
    // Actions of the last RuntimeEstimate at which a time formula failed:
    // its totals leave their times out (GetErrors names each failure).
    std::size_t FormulaFailures() const { return m_formulaFailures; }

    // The host sets preferences, conditions and stations on these directly.
    RtPreference m_preference;
    RtTurretDB m_turretDB;

private:
    struct ToolDetail {
        int count = 0;
        double time = 0.0;
    };

    // Makes this server's providers the ones on the evaluation context.
    void Activate();
    void Deactivate();

    std::map<std::string, std::shared_ptr<MachineSpec>> m_specs;
    MachineSpec* m_current = nullptr;
    std::map<int, ToolDetail> m_toolDetails;
    int m_toolExCount = 0;
    int m_repoCount = 0;
    std::vector<std::string> m_errors;
    bool m_programCutShort = false;
    std::size_t m_formulaFailures = 0;
};
