#pragma once

// The benchmark scenes as test parameters, and a run over every SIMD path this CPU offers.

#include "bench/Scenes.h"
#include "engine/SimdPath.h"
#include "support/CpuReport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace vamel::testing
{
// One scene at one rate and block size.
struct SceneCase
{
    const bench::Scene* scene;
    bench::RenderConfig config;
};

inline void PrintTo(const SceneCase& c, std::ostream* os)
{
    *os << c.scene->name << " at " << c.config.id();
}

// Every benchmark scene, then each of extra, at every rate and block size.
inline std::vector<SceneCase> sceneCases(const std::vector<const bench::Scene*>& extra = {})
{
    std::vector<const bench::Scene*> scenes;
    for (const bench::Scene& scene : bench::getScenes())
        scenes.push_back(&scene);
    scenes.insert(scenes.end(), extra.begin(), extra.end());
    std::vector<SceneCase> cases;
    for (const bench::Scene* scene : scenes)
        for (const bench::RenderConfig& config : bench::getRenderConfigs())
            cases.push_back({ scene, config });
    return cases;
}

inline std::string sceneCaseName(const ::testing::TestParamInfo<SceneCase>& info)
{
    return info.param.scene->id + "_" + info.param.config.id();
}

// Runs body(path) with each SIMD path this CPU offers set, the plain scalar one first, under a trace that names
// it; stops at a fatal failure and sets the path in use back. Fails where the engine's choice of paths is not what
// the CPU reports. Returns how many paths ran.
template <typename Body>
int forEachSimdPath(Body&& body)
{
    const SimdPath saved = getSimdPath();
    int pathsRun = 0;
    for (int p = 0; p < numSimdPaths && ! ::testing::Test::HasFatalFailure(); ++p)
    {
        const auto path = (SimdPath) p;
        const CpuReport report = reportCpu(path);
        EXPECT_EQ(isSimdPathAvailable(path), report.runs) << report.why;
        if (! isSimdPathAvailable(path))
            continue;
        setSimdPath(path);
        SCOPED_TRACE(getSimdPathName(path));
        ++pathsRun;
        body(path);
    }
    setSimdPath(saved);
    return pathsRun;
}
} // namespace vamel::testing
