/*
 * Prompts on stderr, which keeps the prompt out of redirected standard output, and reads one line
 * from standard input, with echo off if the terminal's settings can be read.
 */
#include "terminal_password.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace zentio::shell {

QString askPasswordOnTerminal(bool& asked) {
  asked = false;
  if (!::isatty(STDIN_FILENO)) return QString();
  asked = true;
  std::fputs("Password: ", stderr);
  std::fflush(stderr);
  termios saved{};
  const bool restore = ::tcgetattr(STDIN_FILENO, &saved) == 0;
  if (restore) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  std::string line;
  for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) line.push_back(static_cast<char>(c));
  // Runs on end of file too, since echo left off would outlast the program.
  if (restore) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  std::fputs("\n", stderr);
  QString password = QString::fromLocal8Bit(line);
  std::fill(line.begin(), line.end(), '\0');
  return password;
}

}  // namespace zentio::shell
