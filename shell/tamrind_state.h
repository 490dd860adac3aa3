// The application state record; filled in with the shell.
#pragma once
