// The page around the demonstration: puts the two pictures that lie beside the page
// into the program's folder before it starts, shows the program's report line when it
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

  // A picture the server does not have is left out: the program then reports it
  // missing, as it does on a desktop.
  function fetchPicture(name) {
    return fetch(name, {cache: 'no-store'})
      .then(function (response) { return response.ok ? response.arrayBuffer() : null; })
      .then(function (bytes) {
        if (bytes) Module.FS.writeFile(programFolder + '/' + name, new Uint8Array(bytes));
      })
      .catch(function (error) { console.warn('quillmere: ' + name + ' could not be fetched: ' + error); });
  }

  window.Module = {
    preRun: [function () {
      Module.addRunDependency('pictures');
      Module.FS.mkdir(programFolder);
      Promise.all(pictures.map(fetchPicture)).then(function () { Module.removeRunDependency('pictures'); });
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
