"""Every address a deployment gives, in the example configuration: the example itself starts; each address left
out (but the platforms' own hosts and the store's, which have their meaning when absent), or given a port no server
can have (port 0 however written, or one above 65535), stops the start with one line naming it and status 2. So does
each key a feature needs, which never falls back to the demo's: the product code, the install ping's key, the
community's keys, and a platform's keys when its host is given (without its host the platform is not available
and needs none).

Usage: config_servers.py QIRO EXAMPLE_CONFIG
"""

import json
import re
import subprocess
import sys
import tempfile
from pathlib import Path

qiro, example = sys.argv[1], sys.argv[2]
base = json.loads(Path(example).read_text(encoding="utf-8"))

# (section, key, index in a list or None, form): "url" addresses carry a scheme, "host" ones are a bare host name.
ADDRESSES = [("service", key, None, "url") for key in (
    "testBase", "recommendationReplacementBase", "dataCollectionHost", "dataCollectionTestHost", "playUrlMergeHost",
    "multiScreenHost", "logUploadHost", "accountHost")]
ADDRESSES += [("service", "staticBases", 3, "url"), ("service", "dynamicBases", 5, "url"),
              ("service", "multiScreenServerAddress", None, "host"), ("app", "installPingHost", None, "url")]
ADDRESSES += [("ads", key, None, "url") for key in ("server", "testingServer", "statisticsServer",
                                                     "statisticsTestingServer", "cdnPrefix")]
ADDRESSES += [("ads", "measurementDomain", None, "host"), ("sharing", "tencentRedirectURI", None, "host")]
ADDRESSES += [("sharing", key, None, "url") for key in (
    "sinaRedirectURI", "pumoApiBase", "pumoTokenURL", "pumoStorePage", "appStorePage", "downloadSite")]
# Left out, a platform is not available and the rating button keeps its default store: only a bad port is refused.
OPTIONAL = [("sharing", key, None, "url") for key in ("sinaHost", "tencentHost", "renrenHost")]
OPTIONAL += [("app", "storeHost", None, "host")]


# The keys the deployment's features need, each with the platform host that makes it needed (None: always).
KEYS = [("service", "productCode", None), ("app", "analyticsKey", None), ("sharing", "pumoAppKey", None),
        ("sharing", "pumoAppSecret", None)]
KEYS += [("sharing", key, "sinaHost") for key in ("sinaAppKey", "sinaAppSecret")]
KEYS += [("sharing", key, "tencentHost") for key in ("qqAppIdPad", "qqAppIdPhone")]
KEYS += [("sharing", key, "renrenHost") for key in ("renrenAppId", "renrenApiKey", "renrenSecretKey")]


def bad_ports(value, form):
    ports = (("99999" if form == "host" else "84606"), "0", "00000")
    if form == "host":
        return [value + ":" + port for port in ports]
    return [re.sub(r"^(https?://[^/:?#]+)", r"\1:" + port, value, count=1) for port in ports]


def run(config, folder):
    path = Path(folder) / "config.json"
    path.write_text(json.dumps(config, ensure_ascii=False), encoding="utf-8")
    done = subprocess.run([qiro, "--headless", "--network", "none", "--home", str(Path(folder) / "data"), "--config",
                           str(path)], stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=300)
    return done.returncode, done.stderr + done.stdout


failures = []


def expect_refused(config, name, case, folder):
    status, out = run(config, folder)
    lines = out.strip().splitlines()
    if status != 2 or len(lines) != 1 or name not in lines[0]:
        failures.append(f"{case}: status {status}, expected 2 and one line naming {name}:\n  " +
                        "\n  ".join(lines[-3:]))


with tempfile.TemporaryDirectory() as folder:
    status, out = run(base, folder)
    if status != 0:
        failures.append(f"the example configuration does not start (status {status}):\n{out[-800:]}")
    for section, key, index, form in ADDRESSES + OPTIONAL:
        name = f"{section}.{key}" + (f"[{index}]" if index is not None else "")
        config = json.loads(json.dumps(base))
        if (section, key, index, form) in ADDRESSES:
            del config[section][key]
            expect_refused(config, f"{section}.{key}", f"{name} left out", folder)
            config = json.loads(json.dumps(base))
        holder, slot = (config[section][key], index) if index is not None else (config[section], key)
        for bad in bad_ports(holder[slot], form):
            holder[slot] = bad
            expect_refused(config, f"{section}.{key}", f"{name} = {bad}", folder)
    for section, key, host in KEYS:
        config = json.loads(json.dumps(base))
        del config[section][key]
        expect_refused(config, f"{section}.{key}", f"{section}.{key} left out", folder)
        if host is not None:
            del config["sharing"][host]
            status, out = run(config, folder)
            if status != 0:
                failures.append(f"{section}.{key} left out with sharing.{host}: status {status}, expected a start:\n"
                                + out[-800:])

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
