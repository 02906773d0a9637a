// The page around the demonstration: puts the two pictures that lie beside the page
// into the program's folder before it starts (or says why it could not), shows the program's report line when it
// ends with one, says when it has ended and offers to start again, and goes full
// screen on request.
'use strict';

(function () {
  // The folder the program reads its files from, as app/BrowserMain.cpp names it.
  var programFolder = '/quillmere';
  var pictures = ['heightmap.bmp', 'texturemap.bmp'];

  var canvas = document.getElementById('frame');
  var status = document.getElementById('status');
  var report = document.getElementById('report');
  var restart = document.getElementById('restart');
  var fullScreen = document.getElementById('fullscreen');
  // The program's last line on standard error: a failed set-up says there why.
  var lastReport = '';
  var ended = false;

  function showStatus(text, offerRestart) {
    report.textContent = text;
    restart.hidden = !offerRestart;
    status.hidden = false;
  }

  function programEnded(code) {
    if (ended) return;
    ended = true;
    canvas.hidden = true;
    fullScreen.hidden = true;
    if (document.fullscreenElement && document.exitFullscreen) document.exitFullscreen().catch(function () {});
    var text = code === 0 ? 'The demonstration has ended.'
                          : (lastReport || 'The demonstration ended with status ' + code + '.');
    showStatus(text, true);
    document.documentElement.dataset.ended = String(code);
  }

  // How long a picture may take to come, answer and body together.
  var pictureTimeLimitSeconds = 10;

  // The page's own failure to set up, said as the program says its own: the program
  // is not started.
  function setUpFailed(text) {
    console.warn(text);
    lastReport = text;
    programEnded(1);
  }

  // A picture the server does not have (404) is left out: the program then reports it
  // missing, as it does on a desktop. Any other failure is the page's own, in its words:
  // the server's status, a body cut off, no answer within the limit, the network's
  // error. Resolves to null, or to why the picture could not be had.
  function fetchPicture(name) {
    var controller = new AbortController();
    var timer = setTimeout(function () { controller.abort(); }, pictureTimeLimitSeconds * 1000);
    var expectedBytes = null;
    return fetch(name, {cache: 'no-store', signal: controller.signal})
      .then(function (response) {
        if (response.status === 404) return null;
        if (!response.ok) {
          throw new Error('the server answered ' + response.status + (response.statusText ? ' ' + response.statusText : ''));
        }
        var length = response.headers.get('Content-Length');
        if (length !== null && /^[0-9]+$/.test(length)) expectedBytes = Number(length);
        return response.arrayBuffer().catch(function (error) {
          if (controller.signal.aborted) throw error;
          throw new Error('its body was cut off (' + error.message + ')');
        });
      })
      .then(function (bytes) {
        if (bytes === null) return null;
        if (expectedBytes !== null && bytes.byteLength !== expectedBytes) {
          throw new Error('its body was cut off at ' + bytes.byteLength + ' of ' + expectedBytes + ' bytes');
        }
        Module.FS.writeFile(programFolder + '/' + name, new Uint8Array(bytes));
        return null;
      })
      .catch(function (error) {
        var why = controller.signal.aborted ? 'no answer within ' + pictureTimeLimitSeconds + ' s' : error.message;
        return 'quillmere: ' + name + ' could not be fetched: ' + why;
      })
      .finally(function () { clearTimeout(timer); });
  }

  window.Module = {
    preRun: [function () {
      Module.addRunDependency('pictures');
      Module.FS.mkdir(programFolder);
      Promise.all(pictures.map(fetchPicture)).then(function (failures) {
        var failure = failures.find(function (why) { return why !== null; });
        if (failure) setUpFailed(failure);
        else Module.removeRunDependency('pictures');
      });
    }],
    print: function (text) { console.log(text); },
    printErr: function (text) {
      console.warn(text);
      lastReport = text;
    },
    onProgramEnded: programEnded,
    onExit: programEnded,
    onAbort: function (what) {
      ended = true;
      canvas.hidden = true;
      showStatus('The demonstration stopped: ' + what, true);
    },
  };

  canvas.addEventListener('quillmere-frame', function (event) {
    if (event.detail.frame === 1) status.hidden = true;
  });
  restart.addEventListener('click', function () { location.reload(); });
  fullScreen.addEventListener('click', function () {
    var page = document.documentElement;
    if (!page.requestFullscreen) return;
    page.requestFullscreen().catch(function (error) { console.warn('quillmere: no full screen: ' + error); });
  });
  document.addEventListener('fullscreenchange', function () {
    fullScreen.hidden = ended || document.fullscreenElement !== null;
  });
})();
