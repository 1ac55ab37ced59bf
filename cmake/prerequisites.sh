#!/bin/sh
# Installs what the build or the tests need beyond a fresh machine's compiler, CMake,
# GoogleTest and Google Benchmark, where the machine lets us (as root, or by sudo without a
# password), and says what is missing otherwise; it never fails the build. The web server
# needs cpp-httplib and nlohmann-json (without them the lab is built without `serve`); the
# browser test needs Chromium, its WebDriver and Selenium (without them it is skipped).
# Usage: prerequisites.sh build|test
case $1 in
    build) packages="libcpp-httplib-dev nlohmann-json3-dev" ;;
    test) packages="libcpp-httplib-dev nlohmann-json3-dev chromium chromium-driver python3-selenium" ;;
    *) echo "usage: $0 build|test" >&2; exit 2 ;;
esac
command -v dpkg-query > /dev/null 2>&1 || exit 0
missing=""
for package in $packages; do
    dpkg-query -W -f='${Status}' "$package" 2> /dev/null | grep -q "ok installed" ||
        missing="$missing $package"
done
[ -z "$missing" ] && exit 0
echo "Installing$missing..."
if [ "$(id -u)" = 0 ]; then
    install="apt-get"
elif command -v sudo > /dev/null 2>&1 && sudo -n true 2> /dev/null; then
    install="sudo -n apt-get"
else
    echo "Cannot install$missing here (not root, no sudo): install them to build the lab's" \
        "web server and run its browser test." >&2
    exit 0
fi
# shellcheck disable=SC2086
timeout 600 $install install -y $missing > /dev/null 2>&1 ||
    { timeout 300 $install update > /dev/null 2>&1 &&
        timeout 600 $install install -y $missing > /dev/null 2>&1; } ||
    echo "Could not install$missing: the lab is built without what needs them." >&2
exit 0
