// libFuzzer entry: one firmware or language run against an instrument whose
// every reply comes from the fuzz input, then the checks of RunChecks.h.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "CheckingHost.h"
#include "FirmwareWorker.h"
#include "FuzzInput.h"
#include "LanguageWorker.h"
#include "RunChecks.h"
#include "Scenario.h"
#include "ScriptedDriver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace otdr::fuzz;
    FuzzInput input(data, size);
    const Scenario scenario = readScenario(input);
    ScriptedDriver driver(input, scenario.openFault, scenario.failingWrite);
    CheckingHost host(driver);
    host.portPosition = scenario.portPosition;
    host.languagePosition = scenario.languagePosition;

    if (scenario.worker == Worker::Firmware) {
        if (scenario.fileChosen) host.path = firmwareFile(scenario.firmware);
        otdr::FirmwareWorker(host, driver).run();
    } else {
        otdr::LanguageWorker(host, driver).run();
    }

    const std::string broken = firstBrokenRule(scenario, driver, host);
    if (!broken.empty()) {
        std::fprintf(stderr, "broken rule: %s\n", broken.c_str());
        std::abort();
    }
    return 0;
}
