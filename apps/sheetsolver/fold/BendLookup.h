// BendLookup: finds a bend's neutral-axis factor in the bend tables listed
// in VIRTUAL.DIR of the bending folder (WIN.INI [Morvalen]
// QXZ_DEFAULT_BENDING_PATH, else C:\KORVEN3D\BENDING\), with the match
// criteria of the settings. The first listed table that matches and gives a
// factor inside (0, 1) wins. The last success is remembered with every
// input it depended on, so a run over many equal bends reads the tables
// once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

class AppSettings;

class BendLookup {
public:
    explicit BendLookup(const AppSettings* settings);
    ~BendLookup() {}

    // Thickness and outside radius in model units, angle in radians (its
    // sign is ignored by the search). 1 with the factor written; 0 leaves
    // factor untouched.
    int Lookup(double thickness, double outsideRadius, double angle, double* factor);
    int SearchTables(const char* material, const char* punch, const char* die, double vOpeningWidth,
                     double vOpeningAngle, double thickness, double angle, double outsideRadius,
                     double unitFactor);
    const char* TableName() const { return TableNameText; }
    double LastFactor() const { return Factor; }
    // Table files opened since construction.
    std::uint64_t TablesRead() const { return tablesRead_; }

    // The bending folder, mapped to the host's file system.
    static std::filesystem::path BendingFolder();
    // The folder's directory file, VIRTUAL.DIR in whatever letter case it
    // was written.
    static std::filesystem::path DirectoryFile(const std::filesystem::path& folder);

    const AppSettings* Settings;
    double LastThickness = 0.0;
    double LastAngle = 0.0;
    double LastOutsideRadius = 0.0;
    double Factor = 0.0;
    char TableNameText[21] = {};

private:
    // The criteria of the last success, beside its three numbers.
    std::string lastMaterial_, lastPunch_, lastDie_;
    double lastVWidth_ = 0.0, lastVAngle_ = 0.0, lastUnits_ = 0.0;
    bool remembered_ = false;
    std::uint64_t tablesRead_ = 0;
};
