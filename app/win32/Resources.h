// Identifiers of the program's resources, shared by zentrova.rc and the
// window code.

#ifndef ZENTROVA_APP_WIN32_RESOURCES_H_
#define ZENTROVA_APP_WIN32_RESOURCES_H_

#define IDI_ZENTROVA 1

#endif  // ZENTROVA_APP_WIN32_RESOURCES_H_
