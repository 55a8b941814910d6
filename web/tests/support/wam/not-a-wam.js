// A module that is no Web Audio Module: its default export has no createInstance.
export default { name: 'Just a module' };
