/*
 * Keeps the one current services object, created on first use.
 */
#include "UiServices.h"

#include "PlainUiServices.h"

namespace {

std::unique_ptr<UiServices> &Current()
{
    static std::unique_ptr<UiServices> services = std::make_unique<PlainUiServices>();
    return services;
}

} // namespace

UiServices &Ui()
{
    return *Current();
}

std::unique_ptr<UiServices> SetUiServices(std::unique_ptr<UiServices> services)
{
    // After the swap, references from Ui() last only while the returned pointer lives.
    std::swap(Current(), services);
    return services;
}
