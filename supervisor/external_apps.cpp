#include "supervisor/external_apps.h"

namespace pv5bg {

void ManageFtpServer() {}
void KeepExternalApplication() {}

}  // namespace pv5bg
