#include "runner/initialize_dependencies.h"

#include "generated/l10n.h"
#include "runner/main_window.h"

// Interim steps until the program's services exist: load the Ukrainian texts, then show the main
// window so that the program can be seen. They are replaced by the real steps.
namespace {

QCoro::Task<Dependency> loadTexts() {
    AppLocalizations texts = co_await AppLocalizations::load(QStringLiteral("uk"));
    co_return Dependency(std::make_shared<AppLocalizations>(texts));
}

QCoro::Task<Dependency> showWindow() {
    if (QQuickWindow* window = mainWindow())
        window->show();
    co_return Dependency();
}

} // namespace

std::vector<InitializationExecutor::Step> initializationSteps() {
    return {loadTexts, showWindow};
}
